#ifndef NAMESCORE_FUZZ_SCORE_INPUT_H_
#define NAMESCORE_FUZZ_SCORE_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace namescore::fuzzing {

// A scan limit and two texts from a fuzz input: a mode byte (bit 0: map
// the bytes of the texts onto `alphabet`, so that chunks match often; bit 1:
// a small scan limit from the next byte instead of a full 32-bit one from
// the next four), the limit, a length byte pair for the first text, then the
// first text and the second.
struct ScoreInput {
  int32_t scan_limit = 0;
  std::string first;
  std::string second;
};

inline ScoreInput ParseScoreInput(const uint8_t* data, std::size_t size,
                                  std::string_view alphabet) {
  std::size_t at = 0;
  auto next_byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  ScoreInput input;
  const uint8_t mode = next_byte();
  if (mode & 2) {
    input.scan_limit = next_byte() - 8;
  } else {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | next_byte();
    input.scan_limit = static_cast<int32_t>(bits);
  }
  std::size_t first_length = next_byte();
  first_length = first_length << 8 | next_byte();

  std::string texts(reinterpret_cast<const char*>(data) + at, size - at);
  if (mode & 1) {
    for (char& c : texts) {
      c = alphabet[static_cast<unsigned char>(c) % alphabet.size()];
    }
  }
  if (first_length > texts.size()) first_length = texts.size();
  input.first = texts.substr(0, first_length);
  input.second = texts.substr(first_length);
  return input;
}

}  // namespace namescore::fuzzing

#endif  // NAMESCORE_FUZZ_SCORE_INPUT_H_
