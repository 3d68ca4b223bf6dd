// The pair search: blocks of a few rows (queries) by a stretch of columns
// (names), about the same number of pairs each, and never both more than
// one row and more than one stretch, so that the order of the blocks is
// the order of the pairs. A thread prepares a query once for the names of
// its block and keeps the pairs that reach the cutoff; within one list,
// only the columns right of the diagonal are scored. Against a prepared
// list of names only those that the summary filter lets through are read.

#include "matching/pair_search.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "matching/blocks.h"
#include "matching/row_scorer.h"

namespace namescore::matching {
namespace {

// The most blocks a search has, so that their records stay small, and the
// most pairs a block holds, so that its count of pairs fits its record.
constexpr long double kMostBlocks = 1 << 14;
constexpr std::size_t kMostPairsPerBlock = std::size_t{1} << 31;

struct Grid {
  std::size_t rows;     // per block
  std::size_t columns;  // per block
  std::size_t column_blocks;
  std::size_t blocks;
};

Grid GridOf(std::size_t row_count, std::size_t column_count,
            std::size_t least_pairs) {
  const long double product =
      static_cast<long double>(row_count) * column_count;
  const std::size_t pairs =
      std::min(kMostPairsPerBlock,
               std::max(least_pairs,
                        static_cast<std::size_t>(std::min<long double>(
                            product / kMostBlocks + 1, kMostPairsPerBlock))));
  Grid grid;
  grid.columns = std::min(column_count, pairs);
  grid.rows = std::clamp<std::size_t>(pairs / grid.columns, 1, row_count);
  grid.column_blocks = BlocksOf(column_count, grid.columns);
  grid.blocks = BlocksOf(row_count, grid.rows) * grid.column_blocks;
  return grid;
}

// The pairs of one row's columns from .. end - 1 that reach `cutoff` (1 to
// 100), in column order, to *pairs; false when their room could not be had.
template <typename Names>
bool SearchColumns(const Names& names, std::size_t row, std::size_t from,
                   std::size_t end, int32_t cutoff, RowScorer& mine,
                   PairChunks* pairs) {
  return mine.VisitColumns(
      names, from, end, cutoff, [row, pairs](std::size_t n, int32_t score) {
        return score == 0 || pairs->Add(Pair{row, n, score});
      });
}

// What the search's threads share: a memory failure stops them all,
// through the interrupt that the calling thread asks.
struct Search {
  const BulkRun* run;
  std::atomic<bool> out_of_memory{false};

  static int Stop(void* context) {
    auto* search = static_cast<Search*>(context);
    return search->out_of_memory.load(std::memory_order_relaxed) ||
           search->run->interrupt.Asked();
  }
};

// The search over rows `queries` and columns `names`; with `one_list`, the
// two are the same list and only the pairs right of the diagonal count.
template <typename Queries, typename Names>
Status SearchPairs(const Queries& queries, const Names& names, bool one_list,
                   int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                   FoundPairs* found, std::size_t least_pairs) {
  cutoff = std::max(cutoff, 1);
  found->Clear();
  const std::size_t query_count = CountOf(queries);
  const std::size_t name_count = CountOf(names);
  if (query_count == 0 || name_count == 0 || cutoff > 100) {
    return Status::kOk;
  }
  const Grid grid =
      GridOf(query_count, name_count, std::max<std::size_t>(least_pairs, 1));
  const unsigned threads = ThreadCount(run.threads, grid.blocks);
  std::unique_ptr<RowScorer[]> scorers(new (std::nothrow) RowScorer[threads]);
  if (scorers == nullptr || !found->Reset(grid.blocks, threads)) {
    return Status::kMemory;
  }
  Search search{&run};
  auto work = [&](unsigned thread, std::size_t block) {
    if (search.out_of_memory.load(std::memory_order_relaxed)) return;
    const std::size_t first_row = block / grid.column_blocks * grid.rows;
    const std::size_t end_row = std::min(query_count, first_row + grid.rows);
    const std::size_t first_column = block % grid.column_blocks * grid.columns;
    const std::size_t end_column =
        std::min(name_count, first_column + grid.columns);
    RowScorer& mine = scorers[thread];
    PairChunks& pairs = found->Of(thread);
    const std::size_t before = pairs.size();
    for (std::size_t r = first_row; r < end_row; ++r) {
      const std::size_t from =
          one_list ? std::max(first_column, r + 1) : first_column;
      if (from >= end_column) continue;
      mine.Prepare(r, queries[r], scan_limit);
      if (!SearchColumns(names, r, from, end_column, cutoff, mine, &pairs)) {
        search.out_of_memory.store(true, std::memory_order_relaxed);
        return;
      }
    }
    found->Searched(block, thread, pairs.size() - before);
  };
  const Interrupt stop{&Search::Stop, &search};
  Status status = RunBlocks(grid.blocks, threads, Schedule::kShared, stop,
                            *run.starter, work);
  if (search.out_of_memory.load()) status = Status::kMemory;
  if (status != Status::kOk) {
    found->Clear();
    return status;
  }
  found->Finish();
  return Status::kOk;
}

}  // namespace

Status PairsAbove(const NameList& queries, const NameList& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found, std::size_t least_pairs_per_block) {
  return SearchPairs(queries, names, false, scan_limit, cutoff, run, found,
                     least_pairs_per_block);
}

Status Duplicates(const NameList& names, int32_t scan_limit, int32_t cutoff,
                  const BulkRun& run, FoundPairs* found,
                  std::size_t least_pairs_per_block) {
  return SearchPairs(names, names, true, scan_limit, cutoff, run, found,
                     least_pairs_per_block);
}

Status PairsAbove(const NameList& queries, const PreparedNames& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found, std::size_t least_pairs_per_block) {
  return SearchPairs(queries, names, false, scan_limit, cutoff, run, found,
                     least_pairs_per_block);
}

Status PairsAbove(const PreparedNames& queries, const NameList& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found, std::size_t least_pairs_per_block) {
  return SearchPairs(queries, names, false, scan_limit, cutoff, run, found,
                     least_pairs_per_block);
}

Status PairsAbove(const PreparedNames& queries, const PreparedNames& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found, std::size_t least_pairs_per_block) {
  return SearchPairs(queries, names, false, scan_limit, cutoff, run, found,
                     least_pairs_per_block);
}

Status Duplicates(const PreparedNames& names, int32_t scan_limit,
                  int32_t cutoff, const BulkRun& run, FoundPairs* found,
                  std::size_t least_pairs_per_block) {
  return SearchPairs(names, names, true, scan_limit, cutoff, run, found,
                     least_pairs_per_block);
}

}  // namespace namescore::matching
