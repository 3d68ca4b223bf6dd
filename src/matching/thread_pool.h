#ifndef NAMESCORE_MATCHING_THREAD_POOL_H_
#define NAMESCORE_MATCHING_THREAD_POOL_H_

// The threads of one bulk call: the calling thread and threads - 1 more
// work through numbered blocks; the calling thread alone asks the interrupt
// callback, between blocks and while it waits for the others.

#include <cstddef>
#include <thread>

#include "matching/status.h"

namespace namescore::matching {

// The caller's question "stop now?"; a null callback never stops.
struct Interrupt {
  int (*callback)(void* context) = nullptr;
  void* context = nullptr;

  bool Asked() const { return callback != nullptr && callback(context) != 0; }
};

// Starts threads: the seam through which a test makes a start fail.
class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  // Starts `thread` running run(argument): kOk, or kThreads when the system
  // has no thread to give, kMemory when the thread's memory cannot be had.
  virtual Status Start(std::thread& thread, void (*run)(void*),
                       void* argument) const;
};

// The starter of std::thread.
const ThreadStarter& SystemThreads();

// How blocks go to threads: kShared, each takes the next block not yet
// taken; kFixed, thread t takes the blocks t, t + threads, ... in that order,
// so that which names a thread sees is known in advance.
enum class Schedule { kShared, kFixed };

// How many threads a call with `blocks` blocks runs: `requested`, or every
// usable core for 0, but never more than there are blocks, and at least 1.
unsigned ThreadCount(unsigned requested, std::size_t blocks);

using BlockWork = void (*)(void* work, unsigned thread, std::size_t block);

// Runs work(thread, block) once for every block below `blocks` on `threads`
// threads (the calling thread is thread 0). kOk when every block ran;
// kInterrupted when the interrupt asked to stop (blocks may be left out;
// with no blocks it is not asked);
// kThreads or kMemory when a thread could not be started, and then no block
// has run.
Status RunBlocks(std::size_t blocks, unsigned threads, Schedule schedule,
                 const Interrupt& interrupt, const ThreadStarter& starter,
                 BlockWork run, void* work);

// RunBlocks with a callable work(thread, block).
template <typename Work>
Status RunBlocks(std::size_t blocks, unsigned threads, Schedule schedule,
                 const Interrupt& interrupt, const ThreadStarter& starter,
                 Work& work) {
  return RunBlocks(
      blocks, threads, schedule, interrupt, starter,
      [](void* w, unsigned thread, std::size_t block) {
        (*static_cast<Work*>(w))(thread, block);
      },
      &work);
}

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_THREAD_POOL_H_
