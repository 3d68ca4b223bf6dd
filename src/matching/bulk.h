#ifndef NAMESCORE_MATCHING_BULK_H_
#define NAMESCORE_MATCHING_BULK_H_

// The bulk calls: many names against one prepared reference, the best few
// of them, every reference of a list against every name of another, and
// the names of two lists row by row.
// Each splits its work in blocks over `threads` threads (0: every usable
// core), allocates a few blocks per call or per thread and nothing per
// pair, and gives the same output for every thread count. On kMemory or
// kThreads nothing has been written; on kInterrupted the output holds
// nothing to rely on.

#include <cstddef>
#include <cstdint>

#include "matching/bulk_run.h"
#include "matching/cutoff_scorer.h"
#include "matching/name_list.h"
#include "matching/prepared_names.h"
#include "matching/status.h"
#include "matching/thread_pool.h"

namespace namescore::matching {

// One name of a best-matches result.
struct Match {
  std::size_t index;
  int32_t score;
};

// Where Extract puts its matches: write(out, position, match) for each
// position from 0.
struct MatchWriter {
  void* out;
  void (*write)(void* out, std::size_t position, const Match& match);
};

// A MatchWriter into an array of any struct with `index` and `score`.
template <typename Output>
MatchWriter WriterInto(Output* matches) {
  return MatchWriter{matches,
                     [](void* out, std::size_t position, const Match& match) {
                       Output& slot = static_cast<Output*>(out)[position];
                       slot.index = match.index;
                       slot.score = match.score;
                     }};
}

// scores[i] = scorer.ScoreCutoff(names[i], cutoff) for every name.
Status ScoreMany(const CutoffScorer& scorer, const NameList& names,
                 int32_t cutoff, const BulkRun& run, int32_t* scores);

// The best min(limit, names.count) names whose score is at least `cutoff`
// (every name for a cutoff of 0 or less, none above 100): best score first,
// equal scores in list order, into `matches`; *found = how many. On an
// error *found is 0 and nothing is written.
Status Extract(const CutoffScorer& scorer, const NameList& names,
               int32_t cutoff, std::size_t limit, const BulkRun& run,
               const MatchWriter& matches, std::size_t* found);

// scores[r * names.count + n] = ScoreCutoff(references[r], names[n],
// scan_limit, cutoff), one byte a score.
Status Matrix(const NameList& references, const NameList& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores);

// The same calls on a prepared list (in place of either list of Matrix):
// the same results, the list's order its indices, most names passed over
// by their class bound (summary_filter.h).
Status ScoreMany(const CutoffScorer& scorer, const PreparedNames& names,
                 int32_t cutoff, const BulkRun& run, int32_t* scores);
Status Extract(const CutoffScorer& scorer, const PreparedNames& names,
               int32_t cutoff, std::size_t limit, const BulkRun& run,
               const MatchWriter& matches, std::size_t* found);
Status Matrix(const NameList& references, const PreparedNames& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores);
Status Matrix(const PreparedNames& references, const NameList& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores);
Status Matrix(const PreparedNames& references, const PreparedNames& names,
              int32_t scan_limit, int32_t cutoff, const BulkRun& run,
              uint8_t* scores);
// scores[i] = ScoreCutoff(a[i], b[i], scan_limit, cutoff) for every row i
// below a.count (b.count is the same), one byte a score.
Status RowWise(const NameList& a, const NameList& b, int32_t scan_limit,
               int32_t cutoff, const BulkRun& run, uint8_t* scores);
// The same rows with a prepared list on either side or both (the same
// count as the other).
Status RowWise(const NameList& a, const PreparedNames& b, int32_t scan_limit,
               int32_t cutoff, const BulkRun& run, uint8_t* scores);
Status RowWise(const PreparedNames& a, const NameList& b, int32_t scan_limit,
               int32_t cutoff, const BulkRun& run, uint8_t* scores);
Status RowWise(const PreparedNames& a, const PreparedNames& b,
               int32_t scan_limit, int32_t cutoff, const BulkRun& run,
               uint8_t* scores);

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_BULK_H_
