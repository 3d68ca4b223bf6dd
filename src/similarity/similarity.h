#ifndef NAMESCORE_SIMILARITY_SIMILARITY_H_
#define NAMESCORE_SIMILARITY_SIMILARITY_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace namescore {

// The smaller of two signed 32-bit integers.
constexpr int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }

// Folds one byte: Latin capitals A-Z and Windows-1251 capitals 0xC0-0xDF
// become their small letters; every other byte stays as it is.
constexpr unsigned char FoldByte(unsigned char c) {
  return ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDF))
             ? static_cast<unsigned char>(c + 0x20)
             : c;
}

// A folded copy of `text`, of the same length; independent of the locale.
std::string FoldCase(std::string_view text);

// How much of one text is found again in the other, from 0 to 100. Only the
// first 255 characters of each text count; `scan_limit` bounds the part of
// the longer text that chunks are taken from. Allocates nothing.
int32_t SimilarityScore(std::string_view first, std::string_view second,
                        int32_t scan_limit);

}  // namespace namescore

#endif  // NAMESCORE_SIMILARITY_SIMILARITY_H_
