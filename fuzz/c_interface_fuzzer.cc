// The C interface scores the trimmed texts: namescore_score, a scorer's
// single and many scores all equal SimilarityScore on them, and the literal
// step-by-step scorer for the first name, for any texts and scan limits.
//
// Input: a mode byte (bit 0: map bytes onto a few letters, blanks and
// control bytes, so that chunks match and ends get trimmed often; bit 1: a
// small scan limit from the next byte instead of a full 32-bit one from the
// next four), the limit, a length byte pair for the reference, the
// reference, then up to three names, each a length byte and its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/trim.h"
#include "fuzz_check.h"
#include "namescore/namescore.h"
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
  std::size_t reference_length = next_byte();
  reference_length = reference_length << 8 | next_byte();

  std::string texts(reinterpret_cast<const char*>(data) + at, size - at);
  if (mode & 1) {
    static constexpr char kBytes[] = {'a',    'A',    'b',  ' ',    '\t',
                                      '\xC0', '\xE0', '\0', '\x1F', '!'};
    for (char& c : texts) {
      c = kBytes[static_cast<unsigned char>(c) % sizeof(kBytes)];
    }
  }
  if (reference_length > texts.size()) reference_length = texts.size();
  const std::string reference = texts.substr(0, reference_length);
  std::vector<std::string> names;
  for (std::size_t next = reference_length;
       next < texts.size() && names.size() < 3;) {
    const std::size_t length = static_cast<unsigned char>(texts[next++]);
    names.push_back(texts.substr(next, length));
    next += length;
  }

  namescore_scorer* scorer =
      namescore_scorer_new(reference.data(), reference.size(), scan_limit);
  Check(scorer != nullptr, "a scorer is made");
  std::vector<const char*> pointers;
  std::vector<size_t> lengths;
  for (const std::string& name : names) {
    pointers.push_back(name.data());
    lengths.push_back(name.size());
  }
  std::vector<int32_t> many(names.size());
  namescore_scorer_score_many(scorer, pointers.data(), lengths.data(),
                              names.size(), many.data());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string trimmed_reference(namescore::Trim(reference));
    const std::string trimmed_name(namescore::Trim(name));
    const int32_t expected =
        i == 0 ? namescore::testing_support::LiteralSimilarityScore(
                     trimmed_reference, trimmed_name, scan_limit)
               : namescore::SimilarityScore(trimmed_reference, trimmed_name,
                                            scan_limit);
    const int32_t once = namescore_score(reference.data(), reference.size(),
                                         name.data(), name.size(), scan_limit);
    const int32_t single =
        namescore_scorer_score(scorer, name.data(), name.size());
    auto detail = [&] {
      return Shown(reference) + " / " + Shown(name) + " / " +
             std::to_string(scan_limit) + ": " + std::to_string(once) + ", " +
             std::to_string(single) + ", " + std::to_string(many[i]) +
             ", expected " + std::to_string(expected);
    };
    Check(once == expected, "namescore_score scores the trimmed texts", detail);
    Check(single == expected, "a scorer scores as namescore_score", detail);
    Check(many[i] == expected, "score_many scores as namescore_score", detail);
  }
  namescore_scorer_free(scorer);
  return 0;
}
