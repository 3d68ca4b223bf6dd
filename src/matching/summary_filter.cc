/*
 * Narrows a stretch of names to those whose class bound reaches the minimum for their cut length.
 */
#include "matching/summary_filter.h"

#include "matching/class_bounds.h"

namespace namescore::matching {

std::size_t SummaryFilter::Scan(const PreparedNames& names, std::size_t first,
                                std::size_t count, int32_t needed) {
  // The table is refilled only for a new score; Use() resets it to 0, which a valid needed score
  // never equals.
  if (needed != needed_score_) {
    for (int length = 0; length < 256; ++length) {
      fewest_[length] =
          static_cast<uint16_t>(scorer_->FewestShared(length, needed));
    }
    needed_score_ = needed;
  }
  ClassBounds(scorer_->classes(), names.summaries(), first, count, bounds_);
  const uint8_t* lengths = names.cut_lengths() + first;
  std::size_t found = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // Written without a branch: found moves on only for a survivor, so the next name overwrites a
    // rejected one.
    candidates_[found] = static_cast<uint16_t>(k);
    found += bounds_[k] >= fewest_[lengths[k]];
  }
  return found;
}

}  // namespace namescore::matching
