#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "matching/blocks.h"
#include "matching/bulk.h"
#include "matching/summary_filter.h"

namespace namescore::matching {

Status ScoreMany(const CutoffScorer& scorer, const NameList& names,
                 int32_t cutoff, const BulkRun& run, int32_t* scores) {
  const std::size_t blocks = BlocksOf(names.count, kNamesPerBlock);
  auto work = [&](unsigned, std::size_t block) {
    const std::size_t end = std::min(names.count, (block + 1) * kNamesPerBlock);
    LoopBound bound;
    for (std::size_t i = block * kNamesPerBlock; i < end; ++i) {
      names.Prefetch(i + kPrefetchDistance);
      scores[i] = scorer.ScoreCutoff(names[i], cutoff, bound);
    }
  };
  return RunBlocks(blocks, ThreadCount(run.threads, blocks), Schedule::kShared,
                   run.interrupt, *run.starter, work);
}

Status ScoreMany(const CutoffScorer& scorer, const PreparedNames& names,
                 int32_t cutoff, const BulkRun& run, int32_t* scores) {
  const std::size_t blocks = BlocksOf(names.count(), kNamesPerBlock);
  const unsigned threads = ThreadCount(run.threads, blocks);
  std::unique_ptr<SummaryFilter[]> filters;
  if (cutoff >= 1 && cutoff <= 100) {
    filters.reset(new (std::nothrow) SummaryFilter[threads]);
    if (filters == nullptr) return Status::kMemory;
    for (unsigned t = 0; t < threads; ++t) filters[t].Use(scorer);
  }
  auto work = [&](unsigned thread, std::size_t block) {
    const std::size_t first = block * kNamesPerBlock;
    const std::size_t end = std::min(names.count(), first + kNamesPerBlock);
    if (cutoff > 100) {
      std::fill(scores + first, scores + end, 0);
      return;
    }
    if (cutoff <= 0) {
      for (std::size_t i = first; i < end; ++i) {
        scores[i] = scorer.ScoreTrimmed(names.Trimmed(i));
      }
      return;
    }
    std::fill(scores + first, scores + end, 0);
    SummaryFilter& filter = filters[thread];
    const std::size_t found = filter.Scan(names, first, end - first, cutoff);
    const uint16_t* candidates = filter.candidates();
    LoopBound bound;
    for (std::size_t k = 0; k < found; ++k) {
      if (k + kPrefetchDistance < found) {
        names.Prefetch(first + candidates[k + kPrefetchDistance]);
      }
      const std::size_t i = first + candidates[k];
      scores[i] = scorer.ScoreTrimmedAtLeast(names.Trimmed(i), cutoff, bound);
    }
  };
  return RunBlocks(blocks, threads, Schedule::kShared, run.interrupt,
                   *run.starter, work);
}

}  // namespace namescore::matching
