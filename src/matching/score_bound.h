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

// x / divisor for a divisor from 1 to 5, by constants: a division by a
// variable costs more than the rest of a bound.
constexpr int32_t DivideByChunk(int32_t x, int32_t divisor) {
  switch (divisor) {
    case 1:
      return x;
    case 2:
      return x / 2;
    case 3:
      return x / 3;
    case 4:
      return x / 4;
    default:
      return x / 5;
  }
}

// The largest total weight of matches with at most `shared` bytes in all
// and chunks of at most `longest` bytes (longest from 1 to 5).
constexpr int32_t WeightBound(int32_t shared, int32_t longest) {
  const int32_t whole = DivideByChunk(shared, longest);
  const int32_t rest = shared - whole * longest;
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

// The largest weight of `chunks` chunks of at most `longest` bytes whose
// lengths less one add up to `spare`, at most `capped` of them of
// `longest` bytes (the others shorter): as many of `longest` as allowed,
// then of longest - 1, then one of what is left and the rest of one byte;
// what does not fit is dropped. `placed` is told how many bytes fit.
constexpr int32_t WeightOfChunks(int32_t chunks, int32_t spare, int32_t longest,
                                 int32_t capped, int32_t* placed) {
  int32_t weight = 0;
  int32_t bytes = 0;
  for (int32_t length = longest; length > 1 && chunks > 0; --length) {
    int32_t whole = DivideByChunk(spare, length - 1);
    if (whole > chunks) whole = chunks;
    if (length == longest && whole > capped) whole = capped;
    weight += whole * length * length;
    bytes += whole * length;
    chunks -= whole;
    spare -= whole * (length - 1);
    if (length < longest || whole < capped) {
      // The rest fits below `length`: one chunk of what is left.
      if (chunks > 0 && spare > 0) {
        weight += (1 + spare) * (1 + spare) - 1;
        bytes += spare;
        spare = 0;
      }
      break;
    }
  }
  weight += chunks;
  bytes += chunks;
  *placed = bytes;
  return weight;
}

// A tighter bound where the pairs of neighbouring bytes the two cut texts
// share are counted too (as multisets: `shared_pairs` = the sum over byte
// pairs of the smaller of the two counts). Why it holds: a chunk of length
// l holds l - 1 neighbouring pairs of the current scanned text and of the
// current searched text. A removal joins the bytes on either side of it,
// making one new pair in each text, so before the last of m matches at most
// m - 1 pairs of each text are new, and each is used by at most one chunk,
// as its bytes go with it. Every other pair of a chunk stood side by side in
// both cut texts from the start, and no two chunks' pairs start at the same
// byte, so (1) the matches' M bytes in m chunks have M - m <= shared_pairs
// + 2 (m - 1). The chunks of the longest length L all come from one pass,
// before any shorter one; within a pass the scan never goes back, so the
// pair a removal makes in the scanned text (just before the scan position)
// is in none of that pass's later chunks: the n chunks of L use no new pair
// of the scanned text and at most n - 1 of the searched text, so (2)
// n (L - 2) + 1 <= shared_pairs. For a given m the weight is largest with
// the most bytes (1) and M <= shared allow, as many chunks of L as (2)
// allows, then of L - 1, one of what is left and the rest of one byte.
// While (1) and the chunks' lengths allow fewer than `shared` bytes, one
// chunk more allows one byte more, and a chunk of one byte more adds
// weight; once m chunks hold all `shared` bytes that way, their lengths
// majorise those of any larger number of chunks, whose weight is then no
// larger.
constexpr int32_t WeightBoundWithPairs(int32_t shared, int32_t shared_pairs,
                                       int32_t longest) {
  if (longest <= 1 || shared == 0) return WeightBound(shared, longest);
  // (2) leaves chunks of 2 bytes free once one pair is shared.
  const int32_t capped = shared_pairs < 1 ? 0
                         : longest == 2   ? shared
                                          : (shared_pairs - 1) / (longest - 2);
  // While the chunks cannot hold all shared bytes, one more chunk of one
  // byte always adds weight: start where they first can.
  int32_t first = DivideByChunk(shared + longest - 1, longest);
  const int32_t by_pairs = (shared - shared_pairs + 4) / 3;
  if (first < by_pairs) first = by_pairs;
  if (first < 1) first = 1;
  int32_t best = 0;
  for (int32_t chunks = first; chunks <= shared; ++chunks) {
    int32_t bytes = shared;
    if (bytes > longest * chunks) bytes = longest * chunks;
    if (bytes > shared_pairs + 3 * chunks - 2) {
      bytes = shared_pairs + 3 * chunks - 2;
    }
    int32_t placed = 0;
    const int32_t weight =
        WeightOfChunks(chunks, bytes - chunks, longest, capped, &placed);
    if (weight > best) best = weight;
    if (placed == shared) break;
  }
  return best;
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
