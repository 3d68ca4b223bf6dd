// Row by row: blocks of rows go to the threads as they ask. A row whose
// reference differs from the row before it is scored once, with nothing
// prepared; a run of rows with the same reference (candidate pairs grouped
// by their first name) shares one reference prepared at the run's second
// row, as score_many prepares it for all its names. Either way a row's
// score is the same. A prepared list gives its names as given, which the
// score trims as it trims a plain one.

#include <algorithm>
#include <string_view>

#include "matching/blocks.h"
#include "matching/bulk.h"
#include "matching/cutoff_scorer.h"
#include "matching/row_scorer.h"

namespace namescore::matching {
namespace {

// The scores of one block's rows, first to end - 1.
template <typename A, typename B>
void ScoreRows(const A& a, const B& b, std::size_t first, std::size_t end,
               int32_t scan_limit, int32_t cutoff, uint8_t* scores) {
  RowScorer run;  // for the run of rows that begins at row `run_start`
  std::size_t run_start = first;
  std::string_view previous;
  for (std::size_t i = first; i < end; ++i) {
    const std::string_view reference = a[i];
    int32_t score;
    if (i > first && reference == previous) {
      run.Prepare(run_start, reference, scan_limit);
      score = run.scorer->ScoreCutoff(b[i], cutoff, run.bound);
    } else {
      run_start = i;
      score = ScoreCutoff(reference, b[i], scan_limit, cutoff);
    }
    scores[i] = static_cast<uint8_t>(score);
    previous = reference;
  }
}

template <typename A, typename B>
Status RowsOf(const A& a, const B& b, int32_t scan_limit, int32_t cutoff,
              const BulkRun& run, uint8_t* scores) {
  const std::size_t count = CountOf(a);
  const std::size_t blocks = BlocksOf(count, kNamesPerBlock);
  auto work = [&](unsigned, std::size_t block) {
    ScoreRows(a, b, block * kNamesPerBlock,
              std::min(count, (block + 1) * kNamesPerBlock), scan_limit, cutoff,
              scores);
  };
  return RunBlocks(blocks, ThreadCount(run.threads, blocks), Schedule::kShared,
                   run.interrupt, *run.starter, work);
}

}  // namespace

Status RowWise(const NameList& a, const NameList& b, int32_t scan_limit,
               int32_t cutoff, const BulkRun& run, uint8_t* scores) {
  return RowsOf(a, b, scan_limit, cutoff, run, scores);
}

Status RowWise(const NameList& a, const PreparedNames& b, int32_t scan_limit,
               int32_t cutoff, const BulkRun& run, uint8_t* scores) {
  return RowsOf(a, b, scan_limit, cutoff, run, scores);
}

Status RowWise(const PreparedNames& a, const NameList& b, int32_t scan_limit,
               int32_t cutoff, const BulkRun& run, uint8_t* scores) {
  return RowsOf(a, b, scan_limit, cutoff, run, scores);
}

Status RowWise(const PreparedNames& a, const PreparedNames& b,
               int32_t scan_limit, int32_t cutoff, const BulkRun& run,
               uint8_t* scores) {
  return RowsOf(a, b, scan_limit, cutoff, run, scores);
}

}  // namespace namescore::matching
