#ifndef NAMESCORE_MATCHING_NAME_LIST_H_
#define NAMESCORE_MATCHING_NAME_LIST_H_

#include <cstddef>
#include <string_view>

namespace namescore::matching {

// How many names ahead a loop over names fetches a name's bytes: for names
// scattered over the heap (a Python list's) a bound or a score takes too
// little time for the memory to keep up with it unasked; names side by side
// need no fetch, and lose nothing by it.
constexpr std::size_t kPrefetchDistance = 16;

// The caller's names as they are passed: `count` pointers and lengths; a
// pointer may be null only with a length of 0.
struct NameList {
  const char* const* bytes = nullptr;
  const std::size_t* lengths = nullptr;
  std::size_t count = 0;

  // Asks the processor to fetch name i's bytes, for a loop that reaches it
  // soon; i may be past the end. Always inlined: GCC takes a function that
  // only prefetches for one without effects and drops its calls.
  __attribute__((always_inline)) void Prefetch(std::size_t i) const {
    if (i < count) __builtin_prefetch(bytes[i]);
  }

  std::string_view operator[](std::size_t i) const {
    return lengths[i] == 0 ? std::string_view()
                           : std::string_view(bytes[i], lengths[i]);
  }
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_NAME_LIST_H_
