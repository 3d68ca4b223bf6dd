#ifndef NAMESCORE_SIMILARITY_PAIR_FILTER_H_
#define NAMESCORE_SIMILARITY_PAIR_FILTER_H_

// Where in the scanned text a chunk can match at all: the scan positions
// whose two-byte pair stands side by side in the searched text too. A chunk
// of n bytes can only match where n - 1 such pairs follow one another, so a
// pass jumps from one such position to the next, and a pass without any
// costs a few shifts. It comes for free with a prepared reference of up to
// 64 bytes (PreparedReference's pairs, looked up while the name is turned
// into slots or sets), and holds until the first removal changes the texts.

#include <cstdint>

namespace namescore::scoring {

struct PairFilter {
  // bit i: the pair at scan positions i and i + 1, both inside the window.
  uint64_t pairs = 0;
  // Whether `pairs` is known and the texts are as they were when it was
  // made.
  bool holds = false;

  // Only the pairs inside the first `window` bytes; window >= 1.
  void Window(int32_t window) {
    if (window - 1 < 64) pairs &= (uint64_t{1} << (window - 1)) - 1;
  }

  // Where a chunk of kChunk bytes (at least 2) may match.
  template <int kChunk>
  uint64_t StartsOf() const {
    uint64_t starts = pairs;
#pragma GCC unroll 4
    for (int n = 1; n < kChunk - 1; ++n) starts &= pairs >> n;
    return starts;
  }
};

}  // namespace namescore::scoring

#endif  // NAMESCORE_SIMILARITY_PAIR_FILTER_H_
