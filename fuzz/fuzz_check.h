#ifndef NAMESCORE_FUZZ_FUZZ_CHECK_H_
#define NAMESCORE_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/shown_bytes.h"

namespace namescore::fuzzing {

// Ends the run as a crash, which libFuzzer keeps as a reproducer, when a
// property does not hold; `detail()` says more about it, and is made only
// then.
template <typename Detail>
void Check(bool holds, const char* property, Detail detail) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n%s\n", property,
               std::string(detail()).c_str());
  std::abort();
}

inline void Check(bool holds, const char* property) {
  Check(holds, property, [] { return ""; });
}

// `text` with every byte outside printable ASCII as \xNN.
inline std::string Shown(const std::string& text) {
  return testing_support::ShownBytes(text);
}

}  // namespace namescore::fuzzing

#endif  // NAMESCORE_FUZZ_FUZZ_CHECK_H_
