/*
 * Scores two strings by erasing common chunks from both, the longest first, each earning the
 * square of its length. The longer string is scanned within a window and the shorter one is
 * searched; the total is scaled by the searched length, so that five equal characters give 20 * 25
 * / 5 = 100.
 */
#include "support/literal_similarity.h"

#include <cmath>

namespace namescore::testing_support {
namespace {

std::string Fold(std::string text) {
  for (char& c : text) {
    // A plain char may be signed, and bytes from 0xC0 up would then compare as negative.
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF)) {
      c = static_cast<char>(byte + 0x20);
    }
  }
  return text;
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

int32_t LiteralSimilarityScore(const std::string& first,
                               const std::string& second, int32_t scan_limit) {
  // 1. Roles, by the lengths as passed in.
  const bool first_scanned = first.size() >= second.size();
  // 2. Fold, then cut to 255 characters.
  std::string scanned = Fold(first_scanned ? first : second).substr(0, 255);
  std::string searched = Fold(first_scanned ? second : first).substr(0, 255);
  // 3.
  int32_t total = 0;
  const int32_t base = static_cast<int32_t>(searched.size());
  // Also keeps the final division from dividing by zero.
  if (base == 0) return 0;
  // 4.
  int32_t window = Min(scan_limit, static_cast<int32_t>(scanned.size()));
  // A scan limit of 0 or less leaves no chunk length to try, and the score is 0.
  int32_t chunk_length = Min(5, window);
  // 5. and 6.
  while (chunk_length >= 1) {
    int32_t position = 1;
    bool next_pass_at_window = false;
    while (position <= window - chunk_length + 1) {
      const std::string chunk =
          scanned.substr(static_cast<std::size_t>(position - 1),
                         static_cast<std::size_t>(chunk_length));
      const std::size_t found = searched.find(chunk);
      if (found == std::string::npos) {
        position += 1;
        continue;
      }
      // The position stays put after a hit, because the erase moves the following characters, even
      // ones from beyond the window, down to it.
      scanned.erase(static_cast<std::size_t>(position - 1),
                    static_cast<std::size_t>(chunk_length));
      searched.erase(found, static_cast<std::size_t>(chunk_length));
      total += chunk_length * chunk_length;
      window = Min(window, static_cast<int32_t>(scanned.size()));
      if (window < chunk_length) {
        next_pass_at_window = true;
        break;
      }
    }
    // "abcd" against "abce" with a limit of 4 or more: "abc" earns 9 and leaves a window of 1, so
    // the next length is 1, not 2. "d" is not found, and the score is 20 * 9 / 4 = 45.
    chunk_length = next_pass_at_window ? window : chunk_length - 1;
  }
  // 7. Rounded in floating point, halves to even.
  return static_cast<int32_t>(std::nearbyint(20.0 * total / base));
}

}  // namespace namescore::testing_support
