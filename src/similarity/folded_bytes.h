#ifndef NAMESCORE_SIMILARITY_FOLDED_BYTES_H_
#define NAMESCORE_SIMILARITY_FOLDED_BYTES_H_

// The bytes of a text as the score sees them: cut to 255, folded one at a
// time through a table or sixteen at a time in a vector register, and the
// common beginning of two texts, which the first pass takes in whole chunks
// of five, found sixteen bytes per comparison.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "similarity/similarity.h"

namespace namescore::scoring {

constexpr int kMaxTextLength = 255;
constexpr int32_t kMaxChunkLength = 5;

// How many bytes of `text` count: at most the first 255.
inline int CutLength(std::string_view text) {
  return text.size() < static_cast<std::size_t>(kMaxTextLength)
             ? static_cast<int>(text.size())
             : kMaxTextLength;
}

// FoldByte for every byte value.
struct FoldTable {
  unsigned char folded[256];
  constexpr FoldTable() : folded() {
    for (int c = 0; c < 256; ++c) {
      folded[c] = FoldByte(static_cast<unsigned char>(c));
    }
  }
};
inline constexpr FoldTable kFold;

// Byte `i` of `text`, and the same folded.
inline unsigned char ByteAt(std::string_view text, int i) {
  return static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
}
inline unsigned char FoldedAt(std::string_view text, int i) {
  return kFold.folded[ByteAt(text, i)];
}

// Sixteen bytes, moved at once where the machine has vector registers.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// FoldByte on the 16 bytes at `bytes`, into `folded` in the same order.
inline void FoldBlock16(const char* bytes, uint64_t (&folded)[2]) {
  using Mask16 = signed char __attribute__((vector_size(16)));
  Bytes16 block;
  std::memcpy(&block, bytes, sizeof(block));
  const Mask16 capital = ((block - 0x41) < 26) | ((block - 0xC0) < 32);
  block += reinterpret_cast<const Bytes16&>(capital) & 0x20;
  std::memcpy(folded, &block, sizeof(block));
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "CommonPrefix reads the first differing byte off the low end");

// How many of the first `length` bytes of `a` and `b` are alike after
// folding.
inline int CommonPrefix(std::string_view a, std::string_view b, int length) {
  int i = 0;
  for (; i + 16 <= length; i += 16) {
    uint64_t x[2];
    uint64_t y[2];
    FoldBlock16(a.data() + i, x);
    FoldBlock16(b.data() + i, y);
    if (x[0] != y[0]) return i + __builtin_ctzll(x[0] ^ y[0]) / 8;
    if (x[1] != y[1]) return i + 8 + __builtin_ctzll(x[1] ^ y[1]) / 8;
  }
  while (i < length && FoldedAt(a, i) == FoldedAt(b, i)) ++i;
  return i;
}

// How many bytes the first pass takes from the front of both texts at
// once: while both begin with the same five bytes, the chunk at scan
// position 1 matches the leftmost occurrence, at the front of the searched
// text, and the window keeps at least five bytes. A multiple of five.
inline int CommonChunkBytes(std::string_view scanned, int scanned_length,
                            std::string_view searched, int searched_length,
                            int32_t scan_limit) {
  if (MinInt(scan_limit, scanned_length) < kMaxChunkLength) return 0;
  const int common = CommonPrefix(scanned, searched, searched_length);
  return common / kMaxChunkLength * kMaxChunkLength;
}

// For every base length b from 1 to 255, ceil(2^32 / b): n / b is then
// (n * that) >> 32 for every n below 2^32 / 255, which covers 20 times any
// total weight (at most 5 * 255), without a division.
struct Reciprocals {
  uint64_t of[kMaxTextLength + 1];
  constexpr Reciprocals() : of() {
    for (uint64_t b = 1; b <= kMaxTextLength; ++b) {
      of[b] = ((uint64_t{1} << 32) + b - 1) / b;
    }
  }
};
inline constexpr Reciprocals kReciprocals;

// 20 * weight / base, rounded to nearest with exact halves to even; base
// from 1 to 255.
inline int32_t RoundedScore(int32_t total_weight, int32_t base_length) {
  const int32_t scaled = 20 * total_weight;
  const int32_t quotient = static_cast<int32_t>(
      (static_cast<uint64_t>(scaled) * kReciprocals.of[base_length]) >> 32);
  const int32_t remainder = scaled - quotient * base_length;
  // Without a branch: which way a score rounds cannot be foreseen.
  const int32_t up = (2 * remainder > base_length) |
                     ((2 * remainder == base_length) & (quotient & 1));
  return quotient + up;
}

}  // namespace namescore::scoring

#endif  // NAMESCORE_SIMILARITY_FOLDED_BYTES_H_
