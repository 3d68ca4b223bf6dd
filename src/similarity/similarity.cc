#include "similarity/similarity.h"

#include <cstring>

namespace namescore {
namespace {

constexpr int kMaxTextLength = 255;
constexpr int32_t kMaxChunkLength = 5;

// A working text: a folded copy of at most 255 characters.
struct WorkingText {
  unsigned char bytes[kMaxTextLength];
  int length;

  explicit WorkingText(std::string_view text) {
    length = text.size() < static_cast<std::size_t>(kMaxTextLength)
                 ? static_cast<int>(text.size())
                 : kMaxTextLength;
    for (int i = 0; i < length; ++i) {
      bytes[i] = FoldByte(
          static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    }
  }

  // Removes `count` characters from `pos` on; the rest closes up.
  void Remove(int pos, int count) {
    std::memmove(bytes + pos, bytes + pos + count,
                 static_cast<std::size_t>(length - pos - count));
    length -= count;
  }

  // Leftmost position of `chunk` in this text, or -1.
  int Find(const unsigned char* chunk, int chunk_length) const {
    const unsigned char first = chunk[0];
    for (int p = 0; p + chunk_length <= length; ++p) {
      if (bytes[p] == first &&
          std::memcmp(bytes + p + 1, chunk + 1,
                      static_cast<std::size_t>(chunk_length - 1)) == 0) {
        return p;
      }
    }
    return -1;
  }
};

// 20 * weight / base, rounded to nearest with exact halves to even.
int32_t RoundedScore(int32_t total_weight, int32_t base_length) {
  const int32_t scaled = 20 * total_weight;
  const int32_t quotient = scaled / base_length;
  const int32_t remainder = scaled % base_length;
  if (2 * remainder > base_length ||
      (2 * remainder == base_length && quotient % 2 == 1)) {
    return quotient + 1;
  }
  return quotient;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  }
  return folded;
}

int32_t SimilarityScore(std::string_view first, std::string_view second,
                        int32_t scan_limit) {
  const bool first_is_scanned = first.size() >= second.size();
  WorkingText scanned(first_is_scanned ? first : second);
  WorkingText searched(first_is_scanned ? second : first);

  const int32_t base_length = searched.length;
  if (base_length == 0) return 0;

  int32_t total_weight = 0;
  int32_t window = MinInt(scan_limit, scanned.length);
  int32_t chunk_length = MinInt(kMaxChunkLength, window);
  while (chunk_length >= 1) {
    bool window_shrank_below_chunk = false;
    int32_t pos = 0;
    while (pos <= window - chunk_length) {
      const int found = searched.Find(scanned.bytes + pos, chunk_length);
      if (found < 0) {
        ++pos;
        continue;
      }
      scanned.Remove(pos, chunk_length);
      searched.Remove(found, chunk_length);
      total_weight += chunk_length * chunk_length;
      window = MinInt(window, scanned.length);
      if (window < chunk_length) {
        window_shrank_below_chunk = true;
        break;
      }
    }
    chunk_length = window_shrank_below_chunk ? window : chunk_length - 1;
  }
  return RoundedScore(total_weight, base_length);
}

}  // namespace namescore
