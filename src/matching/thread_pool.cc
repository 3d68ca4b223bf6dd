/*
 * Runs the numbered blocks of one bulk call on the calling thread and on helpers started for that
 * call alone. RunBlocks starts all helpers first and holds them in RunWorker, so that a failed
 * start can still send them home before a block has run. Once released, each thread loops in
 * Pool::WorkOn until its blocks run out or stop is set. The caller works too, then waits for
 * running to reach 0, and StartedThreads joins the helpers while the Pool on the caller's stack
 * still exists.
 */
#include "matching/thread_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/usable_cores.h"

namespace namescore::matching {
namespace {

// How often the calling thread asks the interrupt while it waits.
constexpr std::chrono::milliseconds kInterruptPoll{5};

struct Pool {
  Pool(std::size_t block_count, unsigned thread_count, Schedule order,
       BlockWork block_work, void* work_argument)
      : blocks(block_count),
        threads(thread_count),
        schedule(order),
        run(block_work),
        work(work_argument) {}

  const std::size_t blocks;
  const unsigned threads;
  const Schedule schedule;
  const BlockWork run;
  void* const work;

  // Used under kShared only. The atomic increment alone keeps two threads from taking the same
  // block, so relaxed order is enough.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};

  // Guards released, abandoned and running. The one condition variable announces both the release
  // and a finished thread, so each waiter tests its own condition.
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;   // every thread started: go
  bool abandoned = false;  // a start failed: return at once
  unsigned running = 0;    // started threads that have not finished

  // Runs thread `thread`'s blocks until there are no more or stop is set;
  // the calling thread (0) asks `interrupt` before each of its blocks.
  void WorkOn(unsigned thread, const Interrupt* interrupt, bool* interrupted) {
    // Under kFixed, thread 1 of 3 with 8 blocks takes 1, 4 and 7, then stops at 10. kShared
    // ignores this number and draws from the counter.
    for (std::size_t taken = thread;; taken += threads) {
      if (stop.load(std::memory_order_relaxed)) return;
      if (interrupt != nullptr && interrupt->Asked()) {
        *interrupted = true;
        stop.store(true, std::memory_order_relaxed);
        return;
      }
      const std::size_t block =
          schedule == Schedule::kShared
              ? next.fetch_add(1, std::memory_order_relaxed)
              : taken;
      if (block >= blocks) return;
      run(work, thread, block);
    }
  }
};

struct WorkerStart {
  Pool* pool;
  unsigned thread;
};

// The started threads of a call, stopped and joined when it leaves, however
// it leaves: also when the calling thread is unwound from inside the
// interrupt callback (pthread_exit, or a cancellation acted on there), so
// that no thread of the call outlives it.
class StartedThreads {
 public:
  StartedThreads(Pool& pool, std::thread* threads)
      : pool_(pool), threads_(threads) {}
  StartedThreads(const StartedThreads&) = delete;
  StartedThreads& operator=(const StartedThreads&) = delete;
  ~StartedThreads() {
    // Set before the release below: if the caller is unwound while helpers still wait, they must
    // be let go or join would hang, and with stop set they then run no block.
    pool_.stop.store(true, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(pool_.mutex);
      pool_.released = true;
    }
    pool_.changed.notify_all();
    for (unsigned i = 0; i < count; ++i) threads_[i].join();
  }

  // Raised only after a start has succeeded, so the destructor joins no std::thread that was never
  // started.
  unsigned count = 0;

 private:
  Pool& pool_;
  std::thread* threads_;
};

void RunWorker(void* argument) {
  const WorkerStart start = *static_cast<WorkerStart*>(argument);
  Pool& pool = *start.pool;
  {
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.changed.wait(lock, [&] { return pool.released; });
    if (pool.abandoned) {
      --pool.running;
      pool.changed.notify_all();
      return;
    }
  }
  pool.WorkOn(start.thread, nullptr, nullptr);
  // The count changes under the mutex, so the caller cannot miss the last helper between testing
  // running and going to sleep.
  std::lock_guard<std::mutex> lock(pool.mutex);
  --pool.running;
  pool.changed.notify_all();
}

}  // namespace

Status ThreadStarter::Start(std::thread& thread, void (*run)(void*),
                            void* argument) const {
  // std::thread reports a failed start by throwing std::system_error; any other exception, such as
  // std::bad_alloc, counts as lack of memory.
  try {
    thread = std::thread(run, argument);
    return Status::kOk;
  } catch (const std::system_error&) {
    return Status::kThreads;
  } catch (...) {
    return Status::kMemory;
  }
}

const ThreadStarter& SystemThreads() {
  // Never destroyed: a call may still run on another thread while the
  // process exits.
  static const ThreadStarter* const starter = new ThreadStarter();
  return *starter;
}

unsigned ThreadCount(unsigned requested, std::size_t blocks) {
  unsigned threads = requested == 0 ? UsableCores() : requested;
  // The cast loses nothing, as blocks is below an unsigned value here. No blocks gives 0, which
  // the next line raises to 1.
  if (blocks < threads) threads = static_cast<unsigned>(blocks);
  return threads > 0 ? threads : 1;
}

Status RunBlocks(std::size_t blocks, unsigned threads, Schedule schedule,
                 const Interrupt& interrupt, const ThreadStarter& starter,
                 BlockWork run, void* work) {
  if (blocks == 0) return Status::kOk;
  if (threads < 1) threads = 1;
  Pool pool(blocks, threads, schedule, run, work);
  bool interrupted = false;
  if (threads == 1) {
    pool.WorkOn(0, &interrupt, &interrupted);
    return interrupted ? Status::kInterrupted : Status::kOk;
  }

  const unsigned helpers = threads - 1;
  std::unique_ptr<std::thread[]> started(new (std::nothrow)
                                             std::thread[helpers]);
  std::unique_ptr<WorkerStart[]> starts(new (std::nothrow)
                                            WorkerStart[helpers]);
  if (started == nullptr || starts == nullptr) return Status::kMemory;
  Status status = Status::kOk;
  // Declared after the pool and both arrays, so it is destroyed first and the helpers are joined
  // while what they use is still there.
  StartedThreads joined(pool, started.get());
  for (unsigned& count = joined.count; count < helpers; ++count) {
    starts[count] = WorkerStart{&pool, count + 1};
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      ++pool.running;
    }
    status = starter.Start(started[count], RunWorker, &starts[count]);
    if (status != Status::kOk) {
      std::lock_guard<std::mutex> lock(pool.mutex);
      // Takes back the count made for the thread that did not start; the helpers started before it
      // take themselves off in RunWorker.
      --pool.running;
      break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    // Both flags change under one lock, so a helper that sees the release also sees whether to
    // give up.
    pool.abandoned = status != Status::kOk;
    pool.released = true;
  }
  pool.changed.notify_all();

  if (status == Status::kOk) {
    pool.WorkOn(0, &interrupt, &interrupted);
    std::unique_lock<std::mutex> lock(pool.mutex);
    while (pool.running > 0) {
      // Nothing is left to ask, so a plain wait will do. Blocks already running are finished, not
      // cut short, even after a stop.
      if (interrupt.callback == nullptr || interrupted) {
        pool.changed.wait(lock, [&] { return pool.running == 0; });
        break;
      }
      pool.changed.wait_for(lock, kInterruptPoll,
                            [&] { return pool.running == 0; });
      if (pool.running == 0) break;
      // The callback runs without the mutex, which helpers need in order to report that they have
      // finished.
      lock.unlock();
      if (interrupt.Asked()) {
        interrupted = true;
        pool.stop.store(true, std::memory_order_relaxed);
      }
      lock.lock();
    }
  }
  if (status != Status::kOk) return status;
  return interrupted ? Status::kInterrupted : Status::kOk;
}

}  // namespace namescore::matching
