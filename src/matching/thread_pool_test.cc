#include "matching/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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
