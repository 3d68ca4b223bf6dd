// The best matches: each thread keeps the best of its own names in a heap
// whose top is the worst one held, and the heaps are merged at the end.
// Threads take their blocks in a fixed order (thread t the blocks t,
// t + threads, ...), so a thread sees its names in list order and holds at
// most as many as it sees: once its heap is full, a name must beat the worst
// held by a whole point, and that raised cutoff lets the bound skip it.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "matching/blocks.h"
#include "matching/bulk.h"
#include "matching/summary_filter.h"
#include "similarity/trim.h"

namespace namescore::matching {
namespace {

// Better score first, equal scores in list order.
bool Better(const Match& a, const Match& b) {
  return a.score > b.score || (a.score == b.score && a.index < b.index);
}

struct alignas(64) ThreadBest {
  Match* heap;
  std::size_t capacity;
  std::size_t held;
  LoopBound bound;
};

// How many names the blocks of thread `thread` of `threads` hold.
std::size_t NamesOfThread(std::size_t count, std::size_t blocks,
                          std::size_t threads, std::size_t thread) {
  std::size_t names = 0;
  for (std::size_t block = thread; block < blocks; block += threads) {
    names +=
        std::min(count, (block + 1) * kNamesPerBlock) - block * kNamesPerBlock;
  }
  return names;
}

// What a thread keeps of the call: its heap, and the needed score of the
// next name.
class Offers {
 public:
  Offers(ThreadBest& best, int32_t cutoff) : best_(best), cutoff_(cutoff) {}

  // The score a name must reach to enter: above 100 when none can.
  int32_t Needed() const {
    return best_.held == best_.capacity
               ? std::max(cutoff_, best_.heap[0].score + 1)
               : cutoff_;
  }

  // Name i, trimmed, scored against `needed` (Needed()).
  void Offer(const CutoffScorer& scorer, std::size_t i, std::string_view name,
             int32_t needed) {
    int32_t score;
    if (needed <= 0) {
      score = scorer.ScoreTrimmed(name);
    } else {
      score = scorer.ScoreTrimmedAtLeast(name, needed, best_.bound);
      if (score == 0) return;
    }
    const Match match{i, score};
    if (best_.held == best_.capacity) {
      std::pop_heap(best_.heap, best_.heap + best_.held, Better);
      best_.heap[best_.held - 1] = match;
    } else {
      best_.heap[best_.held++] = match;
    }
    std::push_heap(best_.heap, best_.heap + best_.held, Better);
  }

 private:
  ThreadBest& best_;
  const int32_t cutoff_;
};

// Every name of names[first, end) offered in order; false once no later
// name can enter.
template <typename Names>
bool OfferEach(const CutoffScorer& scorer, const Names& names,
               std::size_t first, std::size_t end, Offers& offers) {
  for (std::size_t i = first; i < end; ++i) {
    names.Prefetch(i + kPrefetchDistance);
    const int32_t needed = offers.Needed();
    if (needed > 100) return false;
    offers.Offer(scorer, i, Trim(names[i]), needed);
  }
  return true;
}

// Extract with `scan_block(thread, first, end, offers)` offering the names
// of each block.
template <typename ScanBlock>
Status ExtractBlocks(std::size_t count, int32_t cutoff, std::size_t limit,
                     const BulkRun& run, const MatchWriter& matches,
                     std::size_t* found, ScanBlock& scan_block) {
  *found = 0;
  const std::size_t wanted = std::min(limit, count);
  if (wanted == 0 || cutoff > 100) return Status::kOk;
  const std::size_t blocks = BlocksOf(count, kNamesPerBlock);
  const unsigned threads = ThreadCount(run.threads, blocks);

  std::unique_ptr<ThreadBest[]> best(new (std::nothrow) ThreadBest[threads]);
  if (best == nullptr) return Status::kMemory;
  std::size_t room = 0;
  for (unsigned t = 0; t < threads; ++t) {
    const std::size_t capacity =
        std::min(wanted, NamesOfThread(count, blocks, threads, t));
    best[t].heap = nullptr;
    best[t].capacity = capacity;
    best[t].held = 0;
    room += capacity;
  }
  std::unique_ptr<Match[]> held(new (std::nothrow) Match[room]);
  if (held == nullptr) return Status::kMemory;
  std::size_t at = 0;
  for (unsigned t = 0; t < threads; ++t) {
    best[t].heap = held.get() + at;
    at += best[t].capacity;
  }

  auto work = [&](unsigned thread, std::size_t block) {
    Offers offers(best[thread], cutoff);
    scan_block(thread, block * kNamesPerBlock,
               std::min(count, (block + 1) * kNamesPerBlock), offers);
  };
  const Status status = RunBlocks(blocks, threads, Schedule::kFixed,
                                  run.interrupt, *run.starter, work);
  if (status != Status::kOk) return status;

  std::size_t total = 0;
  for (unsigned t = 0; t < threads; ++t) {
    std::memmove(held.get() + total, best[t].heap,
                 best[t].held * sizeof(Match));
    total += best[t].held;
  }
  const std::size_t kept = std::min(wanted, total);
  std::partial_sort(held.get(), held.get() + kept, held.get() + total, Better);
  for (std::size_t i = 0; i < kept; ++i) matches.write(matches.out, i, held[i]);
  *found = kept;
  return Status::kOk;
}

}  // namespace

Status Extract(const CutoffScorer& scorer, const NameList& names,
               int32_t cutoff, std::size_t limit, const BulkRun& run,
               const MatchWriter& matches, std::size_t* found) {
  auto scan_block = [&](unsigned, std::size_t first, std::size_t end,
                        Offers& offers) {
    OfferEach(scorer, names, first, end, offers);
  };
  return ExtractBlocks(names.count, cutoff, limit, run, matches, found,
                       scan_block);
}

Status Extract(const CutoffScorer& scorer, const PreparedNames& names,
               int32_t cutoff, std::size_t limit, const BulkRun& run,
               const MatchWriter& matches, std::size_t* found) {
  *found = 0;
  const unsigned threads =
      ThreadCount(run.threads, BlocksOf(names.count(), kNamesPerBlock));
  std::unique_ptr<SummaryFilter[]> filters(new (std::nothrow)
                                               SummaryFilter[threads]);
  if (filters == nullptr) return Status::kMemory;
  for (unsigned t = 0; t < threads; ++t) filters[t].Use(scorer);
  auto scan_block = [&](unsigned thread, std::size_t first, std::size_t end,
                        Offers& offers) {
    const int32_t needed = offers.Needed();
    if (needed > 100) return;
    if (needed <= 0) {
      // Every name enters until the heap is full: no filter helps.
      OfferEach(scorer, names, first, end, offers);
      return;
    }
    // Names below the needed score now stay below it: it only grows.
    SummaryFilter& filter = filters[thread];
    const std::size_t passed = filter.Scan(names, first, end - first, needed);
    const uint16_t* candidates = filter.candidates();
    for (std::size_t k = 0; k < passed; ++k) {
      if (k + kPrefetchDistance < passed) {
        names.Prefetch(first + candidates[k + kPrefetchDistance]);
      }
      const std::size_t i = first + candidates[k];
      const int32_t now = offers.Needed();
      if (now > 100) return;
      offers.Offer(scorer, i, names.Trimmed(i), now);
    }
  };
  return ExtractBlocks(names.count(), cutoff, limit, run, matches, found,
                       scan_block);
}

}  // namespace namescore::matching
