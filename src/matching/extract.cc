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

}  // namespace

Status Extract(const CutoffScorer& scorer, const NameList& names,
               int32_t cutoff, std::size_t limit, const BulkRun& run,
               const MatchWriter& matches, std::size_t* found) {
  *found = 0;
  const std::size_t wanted = std::min(limit, names.count);
  if (wanted == 0 || cutoff > 100) return Status::kOk;
  const std::size_t blocks = BlocksOf(names.count, kNamesPerBlock);
  const unsigned threads = ThreadCount(run.threads, blocks);

  std::unique_ptr<ThreadBest[]> best(new (std::nothrow) ThreadBest[threads]);
  if (best == nullptr) return Status::kMemory;
  std::size_t room = 0;
  for (unsigned t = 0; t < threads; ++t) {
    const std::size_t capacity =
        std::min(wanted, NamesOfThread(names.count, blocks, threads, t));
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
    ThreadBest& mine = best[thread];
    const std::size_t end = std::min(names.count, (block + 1) * kNamesPerBlock);
    for (std::size_t i = block * kNamesPerBlock; i < end; ++i) {
      names.Prefetch(i + kPrefetchDistance);
      const bool full = mine.held == mine.capacity;
      const int32_t needed =
          full ? std::max(cutoff, mine.heap[0].score + 1) : cutoff;
      if (needed > 100) return;  // later names cannot enter either
      const std::string_view name = Trim(names[i]);
      int32_t score;
      if (needed <= 0) {
        score = scorer.ScoreTrimmed(name);
      } else {
        score = scorer.ScoreTrimmedAtLeast(name, needed, mine.bound);
        if (score == 0) continue;
      }
      const Match match{i, score};
      if (full) {
        std::pop_heap(mine.heap, mine.heap + mine.held, Better);
        mine.heap[mine.held - 1] = match;
      } else {
        mine.heap[mine.held++] = match;
      }
      std::push_heap(mine.heap, mine.heap + mine.held, Better);
    }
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

}  // namespace namescore::matching
