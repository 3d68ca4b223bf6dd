// The score bound and the cutoff scores of the bulk calls against the
// literal step-by-step scorer: the bound is at least the score, and every
// cutoff gives the score when it reaches the cutoff and 0 otherwise, with
// the first text prepared as the reference and in the one-call form, in
// both orders of the two texts.
//
// Input: as ParseScoreInput reads it, with a few letters to map onto, so
// that removals often join bytes into pairs that match.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "matching/cutoff_scorer.h"
#include "score_input.h"
#include "similarity/trim.h"
#include "support/literal_similarity.h"

namespace {

void CheckPair(const std::string& reference, const std::string& name,
               int32_t scan_limit) {
  using namescore::fuzzing::Check;
  using namescore::fuzzing::Shown;
  const std::string trimmed_reference(namescore::Trim(reference));
  const std::string trimmed_name(namescore::Trim(name));
  const int32_t literal = namescore::testing_support::LiteralSimilarityScore(
      trimmed_reference, trimmed_name, scan_limit);
  const namescore::matching::CutoffScorer scorer(reference, scan_limit);
  const int32_t bound = scorer.Bound(trimmed_name);
  auto detail = [&] {
    return Shown(reference) + " / " + Shown(name) + " / " +
           std::to_string(scan_limit) + ": bound " + std::to_string(bound) +
           ", literally " + std::to_string(literal);
  };
  Check(bound >= literal, "the bound is at least the score", detail);
  Check(bound <= 100, "the bound is at most 100", detail);
  for (int32_t cutoff :
       {INT_MIN, 0, 1, literal - 1, literal, literal + 1, 50, 80, 100, 101}) {
    const int32_t expected = literal >= cutoff ? literal : 0;
    Check(scorer.ScoreCutoff(name, cutoff) == expected,
          "a prepared reference's cutoff score is the thresholded score",
          detail);
    Check(namescore::matching::ScoreCutoff(reference, name, scan_limit,
                                           cutoff) == expected,
          "the one-call cutoff score is the thresholded score", detail);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr char kLetters[] = {'a', 'b', 'A', 'c', ' ', '\xC0', '\xE0'};
  const namescore::fuzzing::ScoreInput input =
      namescore::fuzzing::ParseScoreInput(
          data, size, std::string_view(kLetters, sizeof(kLetters)));
  CheckPair(input.first, input.second, input.scan_limit);
  CheckPair(input.second, input.first, input.scan_limit);
  return 0;
}
