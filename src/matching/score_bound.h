#ifndef NAMESCORE_MATCHING_SCORE_BOUND_H_
#define NAMESCORE_MATCHING_SCORE_BOUND_H_

// An upper bound of the score that needs no pass: from how many folded
// bytes the two cut texts have in common (counted as multisets) and from
// the longest chunk that can ever match.
//
// Why it holds: every match removes the same chunk of folded bytes from
// both texts, so the chunks' lengths l_i add up to at most the shared count
// S (the sum over byte values of the smaller of the two counts in the cut
// texts). No chunk is longer than L = min(5, scan limit, either cut length):
// the first chunk length is min(5, scan limit, scanned length), and a chunk
// longer than the searched text has no occurrence. The total weight is the
// sum of the l_i^2, and with sum l_i <= S and every l_i <= L that sum is at
// most q * L^2 + r^2 for S = q * L + r (0 <= r < L): moving one byte from a
// shorter chunk to a longer one (a >= b: (a+1)^2 + (b-1)^2 > a^2 + b^2)
// only grows it, so the largest sum has every chunk at L but one. The score
// rounds 20 * weight / base, which never decreases as the weight grows, so
// the same rounding of the largest weight bounds the score.

#include <cstdint>

#include "similarity/folded_bytes.h"

namespace namescore::matching {

// The largest total weight of matches with at most `shared` bytes in all
// and chunks of at most `longest` bytes (longest from 1 to 5).
constexpr int32_t WeightBound(int32_t shared, int32_t longest) {
  const int32_t whole = shared / longest;
  const int32_t rest = shared % longest;
  return whole * longest * longest + rest * rest;
}

// The longest chunk that can match: 0 when no pass runs.
constexpr int32_t LongestChunk(int32_t scan_limit, int scanned_length,
                               int searched_length) {
  int32_t longest = scoring::kMaxChunkLength;
  if (scan_limit < longest) longest = scan_limit;
  if (scanned_length < longest) longest = scanned_length;
  if (searched_length < longest) longest = searched_length;
  return longest;
}

// The bound of the score of two texts whose cut lengths and shared count
// are known; `searched_length` is the base of the score.
inline int32_t ScoreBound(int32_t shared, int32_t scan_limit,
                          int scanned_length, int searched_length) {
  const int32_t longest =
      LongestChunk(scan_limit, scanned_length, searched_length);
  if (longest < 1) return 0;
  return scoring::RoundedScore(WeightBound(shared, longest), searched_length);
}

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_SCORE_BOUND_H_
