#ifndef NAMESCORE_MATCHING_SUMMARY_FILTER_H_
#define NAMESCORE_MATCHING_SUMMARY_FILTER_H_

// One reference's scan of a PreparedNames: which names of a stretch may
// reach a needed score by their class bound (class_summary.h) and the
// byte count's bound (score_bound.h); every other name scores below it.
// Why: the class bound is at least the shared count S, and the byte
// count's bound never decreases as S grows, so a class bound below the
// fewest S with which that bound reaches the needed score leaves the score
// below it. The survivors still go through
// CutoffScorer::ScoreTrimmedAtLeast, which decides exactly.

#include <cstddef>
#include <cstdint>

#include "matching/blocks.h"
#include "matching/cutoff_scorer.h"
#include "matching/prepared_names.h"

namespace namescore::matching {

// For one reference and one thread: keeps the fewest shared bytes per cut
// length for the last needed score, and the stretch's bounds. About 4 KiB.
class SummaryFilter {
 public:
  SummaryFilter() = default;
  explicit SummaryFilter(const CutoffScorer& scorer) { Use(scorer); }

  // From now on for the reference of `scorer`.
  void Use(const CutoffScorer& scorer) {
    scorer_ = &scorer;
    needed_score_ = 0;
  }

  // The names first .. first + count - 1 (count at most kNamesPerBlock) that
  // may reach `needed` (1 to 100), in list order, as offsets from `first`
  // into candidates(); returns how many.
  std::size_t Scan(const PreparedNames& names, std::size_t first,
                   std::size_t count, int32_t needed);
  const uint16_t* candidates() const { return candidates_; }

 private:
  const CutoffScorer* scorer_ = nullptr;
  int32_t needed_score_ = 0;   // of fewest_; 0: none yet
  uint16_t fewest_[256] = {};  // by cut length; 256: none reaches it
  uint8_t bounds_[kNamesPerBlock];
  uint16_t candidates_[kNamesPerBlock];
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_SUMMARY_FILTER_H_
