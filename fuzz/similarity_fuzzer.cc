// SimilarityScore against the literal step-by-step scorer: equal scores,
// always from 0 to 100, for any texts and any scan limit.
//
// Input: as ParseScoreInput reads it, with a few letters to map onto.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "score_input.h"
#include "similarity/similarity.h"
#include "support/literal_similarity.h"

// Scores one parsed pair of texts twice, by two implementations given the same arguments in the
// same order, since which text comes first can change the score. Case folding is then tested on
// the first text alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namescore::fuzzing::Check;
  using namescore::fuzzing::Shown;
  static constexpr char kLetters[] = {'a',    'A', 'b',    'B',    '\xC0',
                                      '\xE0', ' ', '\xA8', '\xB8', '\0'};
  // The explicit size keeps the final zero byte in the alphabet; a length found by its terminator
  // would give 9 letters, not 10. With mapping on, byte 11 becomes entry 11 % 10 = 1, 'A'.
  const namescore::fuzzing::ScoreInput input =
      namescore::fuzzing::ParseScoreInput(
          data, size, std::string_view(kLetters, sizeof(kLetters)));
  const std::string& first = input.first;
  const std::string& second = input.second;
  const int32_t scan_limit = input.scan_limit;

  const int32_t score = namescore::SimilarityScore(first, second, scan_limit);
  const int32_t literal = namescore::testing_support::LiteralSimilarityScore(
      first, second, scan_limit);
  auto detail = [&] {
    return Shown(first) + " / " + Shown(second) + " / " +
           std::to_string(scan_limit) + ": " + std::to_string(score) +
           ", literally " + std::to_string(literal);
  };
  Check(score == literal, "equal to the literal score", detail);
  // Equality alone would let through an out-of-range score that both scorers agree on.
  Check(score >= 0 && score <= 100, "from 0 to 100", detail);
  const std::string folded = namescore::FoldCase(first);
  Check(folded.size() == first.size(), "folding keeps the length");
  // No byte that folding produces may itself fold further.
  Check(namescore::FoldCase(folded) == folded, "folding is idempotent");
  return 0;
}
