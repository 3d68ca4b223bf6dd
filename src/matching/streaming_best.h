#ifndef NAMESCORE_MATCHING_STREAMING_BEST_H_
#define NAMESCORE_MATCHING_STREAMING_BEST_H_

// The best matches of a list that comes a block at a time: only the best
// `limit` so far are held, never every name or score.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "matching/bulk.h"

namespace namescore::matching {

class StreamingBest {
 public:
  explicit StreamingBest(std::size_t limit) : limit_(limit) {}

  // Scores the next `names` (their indexes follow those of the names added
  // before) as Extract does, and keeps the best `limit` of every name added
  // so far: best score first, equal scores in list order. Once `limit` are
  // held, a name must beat the worst of them, which lets the bound skip
  // most. On an error nothing changes.
  Status Add(const CutoffScorer& scorer, const NameList& names, int32_t cutoff,
             const BulkRun& run);

  std::size_t count() const { return count_; }
  const Match* matches() const { return held_.get(); }
  // How many names have been added.
  std::size_t seen() const { return seen_; }

 private:
  std::size_t limit_;
  std::unique_ptr<Match[]> held_;
  std::size_t count_ = 0;
  std::size_t seen_ = 0;
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_STREAMING_BEST_H_
