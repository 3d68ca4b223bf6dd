#include "similarity/scorer.h"

#include "similarity/folded_bytes.h"
#include "similarity/passes.h"
#include "similarity/texts.h"

// The score of one name against the prepared reference, in the steps of
// the one-call score: the roles by the lengths before the cut, the common
// beginning in whole chunks, then the passes. The reference's sets or slots
// are copied from the prepared reference instead of being worked out again.

namespace namescore {

using scoring::CommonChunkBytes;
using scoring::CutLength;
using scoring::kMaxChunkLength;
using scoring::ReferenceScanned;
using scoring::ReferenceSearched;
using scoring::RoundedScore;
using scoring::Texts;
using scoring::TotalWeight;
using scoring::WithSetsFor;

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
  const int32_t base_length = reference_.length();
  if (base_length == 0) return 0;
  const int name_length = CutLength(name);
  const int taken = CommonChunkBytes(name, name_length, reference_.folded(),
                                     base_length, scan_limit_);
  int32_t total_weight = taken * kMaxChunkLength;
  if (taken == base_length) return RoundedScore(total_weight, base_length);
  name.remove_prefix(static_cast<std::size_t>(taken));
  total_weight += WithSetsFor(base_length - taken, [&](auto word, auto words) {
    Texts<decltype(word), decltype(words)::value> texts(
        ReferenceSearched(), name, name_length - taken, reference_, taken);
    return TotalWeight(texts, scan_limit_);
  });
  return RoundedScore(total_weight, base_length);
}

int32_t Scorer::ScoreScanningReference(std::string_view name) const {
  const int32_t base_length = CutLength(name);
  if (base_length == 0) return 0;
  const int taken = CommonChunkBytes(reference_.folded(), reference_.length(),
                                     name, base_length, scan_limit_);
  int32_t total_weight = taken * kMaxChunkLength;
  if (taken == base_length) return RoundedScore(total_weight, base_length);
  name.remove_prefix(static_cast<std::size_t>(taken));
  total_weight += WithSetsFor(base_length - taken, [&](auto word, auto words) {
    Texts<decltype(word), decltype(words)::value> texts(
        ReferenceScanned(), reference_, taken, name, base_length - taken);
    return TotalWeight(texts, scan_limit_);
  });
  return RoundedScore(total_weight, base_length);
}

}  // namespace namescore
