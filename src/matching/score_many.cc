/*
 * Scores a plain list of names against one prepared reference, in blocks that threads take as they
 * ask, each block writing only its own names' entries of `scores`.
 */
#include <algorithm>

#include "matching/blocks.h"
#include "matching/bulk.h"

namespace namescore::matching {

Status ScoreMany(const CutoffScorer& scorer, const NameList& names,
                 int32_t cutoff, const BulkRun& run, int32_t* scores) {
  const std::size_t blocks = BlocksOf(names.count, kNamesPerBlock);
  auto work = [&](unsigned, std::size_t block) {
    // The last block is shorter when the count is no multiple of kNamesPerBlock.
    const std::size_t end = std::min(names.count, (block + 1) * kNamesPerBlock);
    // Local to the block, so that blocks scored at the same time share no bound.
    LoopBound bound;
    for (std::size_t i = block * kNamesPerBlock; i < end; ++i) {
      names.Prefetch(i + kPrefetchDistance);
      scores[i] = scorer.ScoreCutoff(names[i], cutoff, bound);
    }
  };
  return RunBlocks(blocks, ThreadCount(run.threads, blocks), Schedule::kShared,
                   run.interrupt, *run.starter, work);
}

}  // namespace namescore::matching
