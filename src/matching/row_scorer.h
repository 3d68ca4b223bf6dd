#ifndef NAMESCORE_MATCHING_ROW_SCORER_H_
#define NAMESCORE_MATCHING_ROW_SCORER_H_

// One thread's reference of a row of a matrix or a pair search, prepared
// once for as many of the row's names as the thread scores, and the walk
// over those names: every name of a plain list, only the names that the
// summary filter lets through of a prepared one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "matching/cutoff_scorer.h"
#include "matching/name_list.h"
#include "matching/prepared_names.h"
#include "matching/summary_filter.h"

namespace namescore::matching {

struct alignas(64) RowScorer {
  std::optional<CutoffScorer> scorer;
  std::size_t row = 0;
  LoopBound bound;  // for `row` alone
  SummaryFilter filter;

  // Makes `reference` the reference of row `r`, unless row r's already is.
  void Prepare(std::size_t r, std::string_view reference, int32_t scan_limit) {
    if (scorer.has_value() && row == r) return;
    scorer.emplace(reference, scan_limit);
    row = r;
    bound = LoopBound();
    filter.Use(*scorer);
  }

  // visit(n, score) for each name n from first to end - 1 in order, with
  // its score thresholded at `cutoff` (0 below it); false as soon as a
  // visit returns false.
  template <typename Visit>
  bool VisitColumns(const NameList& names, std::size_t first, std::size_t end,
                    int32_t cutoff, Visit&& visit) {
    for (std::size_t n = first; n < end; ++n) {
      names.Prefetch(n + kPrefetchDistance);
      if (!visit(n, scorer->ScoreCutoff(names[n], cutoff, bound))) {
        return false;
      }
    }
    return true;
  }

  // The same for a prepared list and a cutoff of 1 to 100, but only the
  // names that the summary filter lets through are visited: the others
  // score below `cutoff`.
  template <typename Visit>
  bool VisitColumns(const PreparedNames& names, std::size_t first,
                    std::size_t end, int32_t cutoff, Visit&& visit) {
    for (std::size_t stretch = first; stretch < end;
         stretch += kNamesPerBlock) {
      const std::size_t count = std::min(end - stretch, kNamesPerBlock);
      const std::size_t found = filter.Scan(names, stretch, count, cutoff);
      const uint16_t* candidates = filter.candidates();
      for (std::size_t k = 0; k < found; ++k) {
        if (k + kPrefetchDistance < found) {
          names.Prefetch(stretch + candidates[k + kPrefetchDistance]);
        }
        const std::size_t n = stretch + candidates[k];
        if (!visit(n, scorer->ScoreTrimmedAtLeast(names.Trimmed(n), cutoff,
                                                  bound))) {
          return false;
        }
      }
    }
    return true;
  }
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_ROW_SCORER_H_
