#ifndef NAMESCORE_MATCHING_CLASS_SUMMARY_H_
#define NAMESCORE_MATCHING_CLASS_SUMMARY_H_

// A name's bytes summed up in three words: which of 64 classes of folded
// bytes its cut text holds at least once, twice and three times; and the
// reference's side, from which an upper bound of the two texts' shared
// byte count is a few popcounts.
//
// Why the bound holds: the shared count S is the sum over folded byte
// values v of min(n_v, r_v), the name's and the reference's counts in the
// cut texts. Summing a class's values first only grows it, as
// min(a, b) + min(c, d) <= min(a + c, b + d): S <= sum over classes c of
// min(n_c, r_c). The name's words tell n_c as 0, 1, 2 or "3 or more", and
// min(n_c, r_c) is at most [n_c >= 1][r_c >= 1] + [n_c >= 2][r_c >= 2] +
// [n_c >= 3] * max(0, r_c - 2): for n_c of 1 or 2 the terms add up to
// min(n_c, r_c), for 3 or more to r_c. With the reference's words R_k of
// the classes it holds at least k times, and w the largest r_c less 3, the
// last term is at most [n_c >= 3] ([r_c >= 3] + w [r_c >= 4]), so
// S <= |once & R_1| + |twice & R_2| + |thrice & R_3| + w |thrice & R_4|.

#include <cstdint>
#include <string_view>

#include "similarity/folded_bytes.h"

namespace namescore::matching {

// The class of each byte, through its fold: the 26 Latin and 32 Cyrillic
// small letters a class each, every other folded byte one of 6 classes.
struct ByteClasses {
  unsigned char of[256];
  constexpr ByteClasses() : of() {
    for (int byte = 0; byte < 256; ++byte) {
      const unsigned char folded = scoring::kFold.folded[byte];
      if (folded >= 'a' && folded <= 'z') {
        of[byte] = static_cast<unsigned char>(folded - 'a');
      } else if (folded >= 0xE0) {
        of[byte] = static_cast<unsigned char>(26 + folded - 0xE0);
      } else {
        of[byte] = static_cast<unsigned char>(58 + folded % 6);
      }
    }
  }
};
inline constexpr ByteClasses kByteClasses;

// Which classes a text holds at least once, twice and three times.
struct ClassSummary {
  uint64_t once = 0;
  uint64_t twice = 0;
  uint64_t thrice = 0;
};

// The summary of the first `length` bytes of `text`.
inline ClassSummary SummaryOf(const char* text, int length) {
  ClassSummary summary;
  for (int i = 0; i < length; ++i) {
    const uint64_t bit =
        uint64_t{1} << kByteClasses.of[static_cast<unsigned char>(text[i])];
    summary.thrice |= summary.twice & bit;
    summary.twice |= summary.once & bit;
    summary.once |= bit;
  }
  return summary;
}

// The reference's side of the bound: R_1 to R_4 and w.
struct ReferenceClasses {
  uint64_t at_least[4] = {};  // R_1 .. R_4
  int32_t beyond_three = 0;   // w: the largest class count less 3, or 0

  ReferenceClasses() = default;
  // For the first `length` bytes of `reference`.
  ReferenceClasses(const char* reference, int length) {
    unsigned char count[64] = {};
    for (int i = 0; i < length; ++i) {
      const int c = kByteClasses.of[static_cast<unsigned char>(reference[i])];
      const int n = ++count[c];
      if (n <= 4) at_least[n - 1] |= uint64_t{1} << c;
      if (n - 3 > beyond_three) beyond_three = n - 3;
    }
  }

  // The bound of the shared count of a name of `summary`, as above.
  int32_t Bound(const ClassSummary& summary) const {
    return __builtin_popcountll(summary.once & at_least[0]) +
           __builtin_popcountll(summary.twice & at_least[1]) +
           __builtin_popcountll(summary.thrice & at_least[2]) +
           beyond_three * __builtin_popcountll(summary.thrice & at_least[3]);
  }
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_CLASS_SUMMARY_H_
