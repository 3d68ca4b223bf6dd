// A Scorer made from arbitrary input against the literal step-by-step
// scorer: for one reference, every name of the input scores as literally.
//
// Input: a mode byte (bit 0: map bytes onto a few letters, so that chunks
// match often; bit 1: a small scan limit from the next byte instead of a
// full 32-bit one from the next four), the limit, a length byte pair for the
// reference, the reference, then names, each a length byte pair and its
// bytes (the last one takes what is left).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "similarity/scorer.h"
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
  auto next_text = [&]() {
    std::size_t length = next_byte();
    length = length << 8 | next_byte();
    if (length > size - at) length = size - at;
    std::string text(reinterpret_cast<const char*>(data) + at, length);
    at += length;
    if (mode & 1) {
      static constexpr char kLetters[] = {'a',    'A', 'b',    'B',    '\xC0',
                                          '\xE0', ' ', '\xA8', '\xB8', '\0'};
      for (char& c : text) {
        c = kLetters[static_cast<unsigned char>(c) % sizeof(kLetters)];
      }
    }
    return text;
  };

  const std::string reference = next_text();
  const namescore::Scorer scorer(reference, scan_limit);
  do {
    const std::string name = next_text();
    const int32_t score = scorer.Score(name);
    const int32_t literal = namescore::testing_support::LiteralSimilarityScore(
        reference, name, scan_limit);
    Check(score == literal, "equal to the literal score", [&] {
      return Shown(reference) + " / " + Shown(name) + " / " +
             std::to_string(scan_limit) + ": " + std::to_string(score) +
             ", literally " + std::to_string(literal);
    });
  } while (at < size);
  return 0;
}
