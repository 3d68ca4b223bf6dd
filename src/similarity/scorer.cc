#include "similarity/scorer.h"

#include "similarity/folded_bytes.h"
#include "similarity/passes.h"
#include "similarity/texts.h"

// The score of one name against the prepared reference, in the steps of
// the one-call score: the roles by the lengths before the cut, the common
// beginning in whole chunks, then the passes. The reference's sets or slots
// are copied from the prepared reference instead of being worked out again.

namespace namescore {

using scoring::CutLength;
using scoring::ReferenceScanned;
using scoring::ReferenceSearched;
using scoring::ScoreOfTexts;
using scoring::Texts;

Scorer::Scorer(std::string_view reference, int32_t scan_limit)
    : reference_(reference),
      reference_length_(reference.size()),
      scan_limit_(scan_limit) {}

int32_t Scorer::Score(std::string_view name) const {
  if (scan_limit_ < 1) return 0;
  return name.size() > reference_length_ ? ScoreScanningName(name)
                                         : ScoreScanningReference(name);
}

int32_t Scorer::ScoreScanningName(std::string_view name) const {
  const int name_length = CutLength(name);
  return ScoreOfTexts</*kWithPairFilter=*/false>(
      name, name_length, reference_.folded(), reference_.length(), scan_limit_,
      [&](auto word, auto words, int taken) {
        return Texts<decltype(word), decltype(words)::value>(
            ReferenceSearched(), name.substr(static_cast<std::size_t>(taken)),
            name_length - taken, reference_, taken);
      });
}

int32_t Scorer::ScoreScanningReference(std::string_view name) const {
  const int name_length = CutLength(name);
  return ScoreOfTexts</*kWithPairFilter=*/true>(
      reference_.folded(), reference_.length(), name, name_length, scan_limit_,
      [&](auto word, auto words, int taken) {
        return Texts<decltype(word), decltype(words)::value>(
            ReferenceScanned(), reference_, taken,
            name.substr(static_cast<std::size_t>(taken)), name_length - taken);
      });
}

}  // namespace namescore
