#include "matching/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "platform/usable_cores.h"

namespace namescore::matching {
namespace {

TEST(ThreadPoolTest, EveryBlockRunsOnceOnItsThread) {
  for (Schedule schedule : {Schedule::kShared, Schedule::kFixed}) {
    for (unsigned threads : {1u, 2u, 7u}) {
      for (std::size_t blocks : {std::size_t{0}, std::size_t{1}, std::size_t{5},
                                 std::size_t{1000}}) {
        std::vector<std::atomic<int>> runs(blocks);
        std::vector<unsigned> thread_of(blocks);
        auto work = [&](unsigned thread, std::size_t block) {
          ++runs[block];
          thread_of[block] = thread;
        };
        ASSERT_EQ(RunBlocks(blocks, threads, schedule, Interrupt{},
                            SystemThreads(), work),
                  Status::kOk);
        for (std::size_t b = 0; b < blocks; ++b) {
          ASSERT_EQ(runs[b], 1) << b;
          ASSERT_LT(thread_of[b], threads);
          if (schedule == Schedule::kFixed) {
            ASSERT_EQ(thread_of[b], b % threads) << b;
          }
        }
      }
    }
  }
}

TEST(ThreadPoolTest, NoWorkIsNeverInterrupted) {
  int asked = 0;
  auto stop = [](void* count) {
    ++*static_cast<int*>(count);
    return 1;
  };
  auto work = [](unsigned, std::size_t) {};
  EXPECT_EQ(RunBlocks(0, 4, Schedule::kShared, Interrupt{stop, &asked},
                      SystemThreads(), work),
            Status::kOk);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(RunBlocks(1, 1, Schedule::kShared, Interrupt{stop, &asked},
                      SystemThreads(), work),
            Status::kInterrupted);
  EXPECT_EQ(asked, 1);
}

// A stop asked while the calling thread, its own block done, waits for
// another thread's block ends the call interrupted. That block holds its
// thread until the interrupt has said "stop", which it says from its second
// question after the caller's block on (the caller may ask once more before
// it finds no block left), so the stop comes while the caller waits
// whatever the machine's speed; the time limit only ends a pool that never
// asks.
TEST(ThreadPoolTest, AStopAskedWhileTheCallerWaitsIsSeen) {
  struct Waiting {
    std::mutex mutex;
    std::condition_variable stopped;
    bool callers_block_ran = false;
    int questions_since = 0;
    bool stop_said = false;
  } waiting;
  auto ask = [](void* context) {
    Waiting& w = *static_cast<Waiting*>(context);
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.callers_block_ran || ++w.questions_since < 2) return 0;
    w.stop_said = true;
    w.stopped.notify_all();
    return 1;
  };
  auto work = [&](unsigned thread, std::size_t block) {
    std::unique_lock<std::mutex> lock(waiting.mutex);
    if (thread == 0) {
      waiting.callers_block_ran = true;
      return;
    }
    ASSERT_EQ(block, 1u);
    waiting.stopped.wait_for(lock, std::chrono::seconds(30),
                             [&] { return waiting.stop_said; });
  };
  EXPECT_EQ(RunBlocks(2, 2, Schedule::kFixed, Interrupt{ask, &waiting},
                      SystemThreads(), work),
            Status::kInterrupted);
  EXPECT_TRUE(waiting.stop_said);
}

TEST(ThreadPoolTest, ThreadCountIsTheRequestCappedByTheBlocks) {
  EXPECT_GE(UsableCores(), 1u);
  EXPECT_EQ(ThreadCount(0, 100000), UsableCores());
  EXPECT_EQ(ThreadCount(8, 100000), 8u);
  EXPECT_EQ(ThreadCount(8, 3), 3u);
  EXPECT_EQ(ThreadCount(8, 0), 1u);
  EXPECT_EQ(ThreadCount(0, 1), 1u);
  EXPECT_EQ(ThreadCount(UINT32_MAX, 5), 5u);
}

#ifdef __linux__
TEST(ThreadPoolTest, UsableCoresAreThoseTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  const unsigned on_one = UsableCores();
  ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
  EXPECT_EQ(on_one, 1u);
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
}
#endif

}  // namespace
}  // namespace namescore::matching
