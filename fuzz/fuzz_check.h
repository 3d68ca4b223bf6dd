#ifndef NAMESCORE_FUZZ_FUZZ_CHECK_H_
#define NAMESCORE_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>
#include <string>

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
  std::string shown;
  for (const char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace namescore::fuzzing

#endif  // NAMESCORE_FUZZ_FUZZ_CHECK_H_
