// SimilarityScore against the literal step-by-step scorer: equal scores,
// always from 0 to 100, for any texts and any scan limit.
//
// Input: a mode byte (bit 0: map bytes onto a few letters, so that chunks
// match often; bit 1: a small scan limit from the next byte instead of a
// full 32-bit one from the next four), the limit, a length byte pair for the
// first text, then the first text and the second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "similarity/similarity.h"
#include "support/literal_similarity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namescore::fuzzing::Check;
  using namescore::fuzzing::Shown;
  std::size_t at = 0;
  auto next_byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };

  const uint8_t mode = next_byte();
  int32_t scan_limit = 0;
  if (mode & 2) {
    scan_limit = next_byte() - 8;
  } else {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | next_byte();
    scan_limit = static_cast<int32_t>(bits);
  }
  std::size_t first_length = next_byte();
  first_length = first_length << 8 | next_byte();

  std::string texts(reinterpret_cast<const char*>(data) + at, size - at);
  if (mode & 1) {
    static constexpr char kLetters[] = {'a',    'A', 'b',    'B',    '\xC0',
                                        '\xE0', ' ', '\xA8', '\xB8', '\0'};
    for (char& c : texts) {
      c = kLetters[static_cast<unsigned char>(c) % sizeof(kLetters)];
    }
  }
  if (first_length > texts.size()) first_length = texts.size();
  const std::string first = texts.substr(0, first_length);
  const std::string second = texts.substr(first_length);

  const int32_t score = namescore::SimilarityScore(first, second, scan_limit);
  const int32_t literal = namescore::testing_support::LiteralSimilarityScore(
      first, second, scan_limit);
  auto detail = [&] {
    return Shown(first) + " / " + Shown(second) + " / " +
           std::to_string(scan_limit) + ": " + std::to_string(score) +
           ", literally " + std::to_string(literal);
  };
  Check(score == literal, "equal to the literal score", detail);
  Check(score >= 0 && score <= 100, "from 0 to 100", detail);
  const std::string folded = namescore::FoldCase(first);
  Check(folded.size() == first.size(), "folding keeps the length");
  Check(namescore::FoldCase(folded) == folded, "folding is idempotent");
  return 0;
}
