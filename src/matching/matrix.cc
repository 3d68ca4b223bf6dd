// The matrix: blocks of a few rows by a stretch of columns, about the same
// number of pairs each; a thread prepares a reference once for as many of
// its pairs as it scores in a row.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "matching/blocks.h"
#include "matching/bulk.h"

namespace namescore::matching {
namespace {

constexpr std::size_t kPairsPerBlock = 4 * kNamesPerBlock;

struct alignas(64) RowScorer {
  std::optional<CutoffScorer> scorer;
  std::size_t row = 0;
  LoopBound bound;  // for `row` alone
};

}  // namespace

Status Matrix(const NameList& references, const NameList& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores) {
  if (references.count == 0 || names.count == 0) return Status::kOk;
  const std::size_t columns = std::min(names.count, kPairsPerBlock);
  const std::size_t rows = std::max<std::size_t>(1, kPairsPerBlock / columns);
  const std::size_t column_blocks = BlocksOf(names.count, columns);
  const std::size_t blocks = BlocksOf(references.count, rows) * column_blocks;
  const unsigned threads = ThreadCount(run.threads, blocks);
  std::unique_ptr<RowScorer[]> scorers(new (std::nothrow) RowScorer[threads]);
  if (scorers == nullptr) return Status::kMemory;

  auto work = [&](unsigned thread, std::size_t block) {
    const std::size_t first_row = block / column_blocks * rows;
    const std::size_t end_row = std::min(references.count, first_row + rows);
    const std::size_t first_column = block % column_blocks * columns;
    const std::size_t end_column =
        std::min(names.count, first_column + columns);
    RowScorer& mine = scorers[thread];
    for (std::size_t r = first_row; r < end_row; ++r) {
      uint8_t* row = scores + r * names.count;
      if (cutoff > 100) {
        std::memset(row + first_column, 0, end_column - first_column);
        continue;
      }
      if (!mine.scorer.has_value() || mine.row != r) {
        mine.scorer.emplace(references[r], scan_limit);
        mine.row = r;
        mine.bound = LoopBound();
      }
      for (std::size_t n = first_column; n < end_column; ++n) {
        names.Prefetch(n + kPrefetchDistance);
        row[n] = static_cast<uint8_t>(
            mine.scorer->ScoreCutoff(names[n], cutoff, mine.bound));
      }
    }
  };
  return RunBlocks(blocks, threads, Schedule::kShared, run.interrupt,
                   *run.starter, work);
}

}  // namespace namescore::matching
