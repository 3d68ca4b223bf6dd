// The list loop of a run takes no heap memory per record: once the texts of
// the record have grown to the longest line, the loop allocates nothing. The
// Scorer that scores the records takes none at all.
#include <gtest/gtest.h>

#include <string>

#include "batch/run.h"
#include "failure/memory.h"
#include "similarity/scorer.h"
#include "support/memory_env.h"

namespace namescore {
namespace {

long allocations = 0;

bool CountAllocation(std::size_t /*size*/) {
  ++allocations;
  return false;  // never refuse
}

// Records whose names cycle through a fixed set, the longest among the
// first ten, so that a list of ten already meets every line length.
std::string List(int records) {
  const char* const names[] = {
      "Alexander Petrovich Ivanov",
      "ivanov alexander",
      "  Petrov Ivan Sergeevich-Kuznetsov Alexandrovich Smith  ",
      "Anna",
      "\xC8\xE2\xE0\xED\xEE\xE2 \xC0\xEB\xE5\xEA\xF1\xE0\xED\xE4\xF0",
      "",
      "ALEXANDR PETROVICH",
      "x",
      "Olga Sidorova",
      "Ivanov A. P."};
  std::string list;
  for (int i = 0; i < records; ++i) {
    list += std::to_string(100000 + i) + "\r\n" + names[i % 10] + "\r\n";
  }
  return list;
}

// Runs the whole program on a list of `records` records in memory and
// returns how many allocations the run made.
long AllocationsOfRun(int records) {
  testing_support::MemoryEnv env;
  env.record_block_sizes = false;
  env.command_line = "prog dir set.txt out.txt";
  env.files["dir\\set.txt"] = "people\r\nAlexander Petrovich Ivanov\r\n255\r\n";
  env.files["dir\\people.txt"] = List(records);
  // Room for the whole result, so that the in-memory file never grows.
  env.files["dir\\out.txt"].reserve(env.files["dir\\people.txt"].size() +
                                    5 * static_cast<std::size_t>(records));
  const std::size_t capacity = env.files["dir\\out.txt"].capacity();

  allocations = 0;
  SetAllocationHook(CountAllocation);
  const int exit_code = RunProgram(env);
  SetAllocationHook(nullptr);

  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(env.files["dir\\out.txt"].capacity(), capacity);
  EXPECT_TRUE(env.reports.empty());
  return allocations;
}

TEST(RunAllocationTest, ListLoopAllocatesNothingPerRecord) {
  const long short_list = AllocationsOfRun(10);
  // Paths and texts do allocate, so counting works (it cannot where a tool
  // such as valgrind replaces operator new).
  EXPECT_GT(short_list, 0);
  EXPECT_EQ(AllocationsOfRun(1000), short_list);
  EXPECT_EQ(AllocationsOfRun(20000), short_list);
}

TEST(RunAllocationTest, ScorerAllocatesNeitherWhenMadeNorWhenScoring) {
  // References and names on both sides of every role and of the cut.
  const std::string texts[] = {"", "Anna", "Alexander Petrovich Ivanov",
                               std::string(100, 'q') + "Ivanov",
                               std::string(300, 'a')};
  allocations = 0;
  SetAllocationHook(CountAllocation);
  for (const std::string& reference : texts) {
    const Scorer scorer(reference, 255);
    for (const std::string& name : texts) scorer.Score(name);
  }
  SetAllocationHook(nullptr);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace namescore
