/*
 * Keeps the best matches of a list scored block by block. Add has Extract find a block's matches,
 * then merges them, best first, with those held and cuts at the limit. The merge fills a new
 * array, so an error on the way leaves the old state whole.
 */
#include "matching/streaming_best.h"

#include <algorithm>
#include <new>

namespace namescore::matching {
namespace {

// Better score first, equal scores in list order.
bool Better(const Match& a, const Match& b) {
  return a.score > b.score || (a.score == b.score && a.index < b.index);
}

}  // namespace

Status StreamingBest::Add(const CutoffScorer& scorer, const NameList& names,
                          int32_t cutoff, const BulkRun& run) {
  if (limit_ == 0) {
    seen_ += names.count;
    return Status::kOk;
  }
  // With limit 3 and scores 90, 85, 80 held, a cutoff of 50 becomes 81: a later name with an equal
  // score would lose the tie anyway.
  const int32_t needed =
      count_ == limit_ ? std::max(cutoff, held_[count_ - 1].score + 1) : cutoff;
  // A block gives at most one match per name, so a limit of SIZE_MAX does not size the allocation.
  const std::size_t room = std::min(limit_, names.count);
  std::unique_ptr<Match[]> block(new (std::nothrow) Match[room]);
  if (room > 0 && block == nullptr) return Status::kMemory;
  std::size_t found = 0;
  const Status status = Extract(scorer, names, needed, limit_, run,
                                WriterInto(block.get()), &found);
  if (status != Status::kOk) return status;
  if (found > 0) {
    const std::size_t kept = std::min(limit_, count_ + found);
    std::unique_ptr<Match[]> merged(new (std::nothrow) Match[kept]);
    if (merged == nullptr) return Status::kMemory;
    // Extract counts from the block's start: index 5 after 2000 names becomes 2005.
    for (std::size_t i = 0; i < found; ++i) block[i].index += seen_;
    // The names held come before the block's among equal scores.
    std::size_t a = 0;
    std::size_t b = 0;
    for (std::size_t out = 0; out < kept; ++out) {
      merged[out] = b == found || (a < count_ && !Better(block[b], held_[a]))
                        ? held_[a++]
                        : block[b++];
    }
    held_ = std::move(merged);
    count_ = kept;
  }
  seen_ += names.count;
  return Status::kOk;
}

}  // namespace namescore::matching
