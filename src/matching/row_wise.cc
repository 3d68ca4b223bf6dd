// Row by row: each pair is scored once, so nothing is prepared; blocks of
// rows go to the threads as they ask.

#include <algorithm>

#include "matching/blocks.h"
#include "matching/bulk.h"

namespace namescore::matching {

Status RowWise(const NameList& a, const NameList& b, int32_t scan_limit,
               int32_t cutoff, const BulkRun& run, uint8_t* scores) {
  const std::size_t blocks = BlocksOf(a.count, kNamesPerBlock);
  auto work = [&](unsigned, std::size_t block) {
    const std::size_t end = std::min(a.count, (block + 1) * kNamesPerBlock);
    for (std::size_t i = block * kNamesPerBlock; i < end; ++i) {
      scores[i] =
          static_cast<uint8_t>(ScoreCutoff(a[i], b[i], scan_limit, cutoff));
    }
  };
  return RunBlocks(blocks, ThreadCount(run.threads, blocks), Schedule::kShared,
                   run.interrupt, *run.starter, work);
}

}  // namespace namescore::matching
