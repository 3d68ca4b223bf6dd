#ifndef NAMESCORE_SIMILARITY_PAIR_FILTER_H_
#define NAMESCORE_SIMILARITY_PAIR_FILTER_H_

// Where in the scanned text a chunk can match at all: the scan positions
// whose two-byte pair stands side by side in the searched text too. A chunk
// of n bytes can only match where n - 1 such pairs follow one another, so a
// pass jumps from one such position to the next, and a pass without any
// costs a few shifts. It comes for free with a scanned prepared reference of
// up to 64 bytes (PreparedReference's pairs, looked up while the name is
// turned into sets); from two plain texts, a scanned text of up to 64 bytes
// gets it from the searched text's finished sets, one AND a byte. It follows
// removals at either end of the searched text; the first removal inside it
// ends it.

#include <cstdint>

namespace namescore::scoring {

struct PairFilter {
  // bit i: the pair at scan positions i and i + 1 of the whole scanned text.
  uint64_t pairs = 0;
  // Whether `pairs` is known and still lets every match through.
  bool holds = false;

  // Where a chunk of kChunk bytes (at least 2) that lies within the first
  // `window` bytes may match.
  template <int kChunk>
  uint64_t StartsOf(int32_t window) const {
    uint64_t starts = pairs;
#pragma GCC unroll 4
    for (int n = 1; n < kChunk - 1; ++n) starts &= pairs >> n;
    const int32_t first_beyond = window - kChunk + 1;
    return first_beyond >= 64  ? starts
           : first_beyond <= 0 ? 0
                               : starts & ((uint64_t{1} << first_beyond) - 1);
  }

  // Follows the removal of `count` bytes at scan position `pos` and at
  // position `found` of a searched text of `searched_length` bytes. Pairs
  // behind the removed bytes move down with them, and the pair that now
  // joins the bytes on either side may match. A removal inside the searched
  // text joins two of its bytes as well, a pair that any scan position may
  // hold: then the filter no longer holds.
  void Removed(int pos, int found, int count, int searched_length) {
    if (found != 0 && found + count != searched_length) {
      holds = false;
      return;
    }
    const uint64_t before = pos == 0 ? 0 : (uint64_t{1} << pos) - 1;
    pairs = (pairs & before) | ((pairs >> count) & ~before);
    if (pos != 0) pairs |= uint64_t{1} << (pos - 1);
  }
};

}  // namespace namescore::scoring

#endif  // NAMESCORE_SIMILARITY_PAIR_FILTER_H_
