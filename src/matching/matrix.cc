// The matrix: blocks of a few rows by a stretch of columns, about the same
// number of pairs each; a thread prepares a reference once for as many of
// its pairs as it scores in a row.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "matching/blocks.h"
#include "matching/bulk.h"
#include "matching/row_scorer.h"

namespace namescore::matching {
namespace {

constexpr std::size_t kPairsPerBlock = 4 * kNamesPerBlock;
// Against prepared names most pairs cost a few popcounts, and preparing the
// reference costs more than a short row: longer rows.
constexpr std::size_t kPreparedPairsPerBlock = 64 * kNamesPerBlock;

// The type of the names alone picks the block size; whether the references are prepared plays no
// part.
constexpr std::size_t PairsPerBlock(const NameList&) { return kPairsPerBlock; }
constexpr std::size_t PairsPerBlock(const PreparedNames&) {
  return kPreparedPairsPerBlock;
}

// The columns first .. end - 1 of one row.
void ScoreColumns(const NameList& names, std::size_t first, std::size_t end,
                  int32_t cutoff, RowScorer& mine, uint8_t* row) {
  // Nothing zeroes the row first, so this relies on the visit reporting every column, those below
  // the cutoff with score 0.
  mine.VisitColumns(names, first, end, cutoff,
                    [row](std::size_t n, int32_t score) {
                      // Scores run from 0 to 100, so the cast to a byte loses nothing.
                      row[n] = static_cast<uint8_t>(score);
                      return true;
                    });
}

void ScoreColumns(const PreparedNames& names, std::size_t first,
                  std::size_t end, int32_t cutoff, RowScorer& mine,
                  uint8_t* row) {
  // With no cutoff to miss, each pair's own score is wanted and the filter could pass over none,
  // so every name is scored directly.
  if (cutoff <= 0) {
    for (std::size_t n = first; n < end; ++n) {
      row[n] =
          static_cast<uint8_t>(mine.scorer->ScoreTrimmed(names.Trimmed(n)));
    }
    return;
  }
  // The names that the filter passes over score 0.
  std::memset(row + first, 0, end - first);
  // This has to follow the zero fill, since it writes only the columns it visits. The result true
  // lets the visit go on; storing a byte cannot fail.
  mine.VisitColumns(names, first, end, cutoff,
                    [row](std::size_t n, int32_t score) {
                      row[n] = static_cast<uint8_t>(score);
                      return true;
                    });
}

// Shared by the four overloads of Matrix. `scores` holds reference_count rows of name_count bytes
// each, and every cell belongs to exactly one block, so threads write without locks and the result
// does not depend on which thread takes which block.
template <typename References, typename Names>
Status MatrixOf(const References& references, const Names& names,
                int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                uint8_t* scores) {
  const std::size_t reference_count = CountOf(references);
  const std::size_t name_count = CountOf(names);
  // Has to come before the grid is worked out: with no names, columns would be 0 and the division
  // below would fail.
  if (reference_count == 0 || name_count == 0) return Status::kOk;
  const std::size_t pairs = PairsPerBlock(names);
  // If a block held 1000 pairs, 100 names would give blocks of 10 whole rows, while 3000 names
  // would give blocks of one row by 1000 columns, three to a row.
  const std::size_t columns = std::min(name_count, pairs);
  const std::size_t rows = std::max<std::size_t>(1, pairs / columns);
  const std::size_t column_blocks = BlocksOf(name_count, columns);
  const std::size_t blocks = BlocksOf(reference_count, rows) * column_blocks;
  const unsigned threads = ThreadCount(run.threads, blocks);
  // One scorer for each thread, picked by thread number, so a prepared reference is never shared
  // between threads.
  std::unique_ptr<RowScorer[]> scorers(new (std::nothrow) RowScorer[threads]);
  if (scorers == nullptr) return Status::kMemory;

  auto work = [&](unsigned thread, std::size_t block) {
    // Blocks are numbered along a row first. With three column blocks of 1000 columns and one row
    // a block, block 7 is row 2, columns 1000 to 1999.
    const std::size_t first_row = block / column_blocks * rows;
    const std::size_t end_row = std::min(reference_count, first_row + rows);
    const std::size_t first_column = block % column_blocks * columns;
    const std::size_t end_column = std::min(name_count, first_column + columns);
    RowScorer& mine = scorers[thread];
    for (std::size_t r = first_row; r < end_row; ++r) {
      uint8_t* row = scores + r * name_count;
      // No score exceeds 100, so the cells are all 0; they still have to be written, as the
      // caller's buffer is not cleared elsewhere here.
      if (cutoff > 100) {
        std::memset(row + first_column, 0, end_column - first_column);
        continue;
      }
      // Has to precede ScoreColumns, which scores against the reference that `mine` holds.
      mine.Prepare(r, references[r], scan_limit);
      ScoreColumns(names, first_column, end_column, cutoff, mine, row);
    }
  };
  return RunBlocks(blocks, threads, Schedule::kShared, run.interrupt,
                   *run.starter, work);
}

}  // namespace

Status Matrix(const NameList& references, const NameList& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores) {
  return MatrixOf(references, names, scan_limit, cutoff, run, scores);
}

// Prepared names bring the larger blocks and the ScoreColumns that zeroes the row and then visits.
Status Matrix(const NameList& references, const PreparedNames& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores) {
  return MatrixOf(references, names, scan_limit, cutoff, run, scores);
}

// Only the references are prepared here, so the smaller blocks and the plain ScoreColumns apply.
Status Matrix(const PreparedNames& references, const NameList& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores) {
  return MatrixOf(references, names, scan_limit, cutoff, run, scores);
}

Status Matrix(const PreparedNames& references, const PreparedNames& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores) {
  return MatrixOf(references, names, scan_limit, cutoff, run, scores);
}

}  // namespace namescore::matching
