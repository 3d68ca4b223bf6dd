/*
 * Checks StreamingBest against a plain reference: BruteForce scores the whole list at once, and
 * feeding the same list in blocks must give the same indexes and scores. The second test makes Add
 * fail, through memory and through the interrupt, and checks that the matches held and the count
 * of names seen stay as they were.
 */
#include "matching/streaming_best.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "matching/bulk_test_support.h"
#include "similarity/similarity.h"
#include "similarity/trim.h"

namespace namescore::matching {
namespace {

using test_support::CountingInterrupt;
using test_support::GeneratedNames;
using test_support::Names;
using test_support::nothrow_allocations_left;
using test_support::Threads;

using Best = std::vector<std::pair<std::size_t, int32_t>>;

// Scores every name without any bound or early exit. The sort is stable and the names go in by
// index, so equal scores stay in list order, which is the tie rule Add has to meet.
Best BruteForce(const std::string& reference, const Names& names,
                int32_t cutoff, std::size_t limit) {
  Best all;
  if (cutoff > 100) return all;
  for (std::size_t i = 0; i < names.texts.size(); ++i) {
    const int32_t score =
        SimilarityScore(Trim(reference), Trim(names.texts[i]), 255);
    if (score >= cutoff) all.emplace_back(i, score);
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.second > b.second;
  });
  if (all.size() > limit) all.resize(limit);
  return all;
}

// The names of `names` from `first`, `count` of them.
NameList Part(const Names& names, std::size_t first, std::size_t count) {
  return NameList{names.bytes.data() + first, names.lengths.data() + first,
                  count};
}

Best Held(const StreamingBest& best) {
  Best held;
  for (std::size_t i = 0; i < best.count(); ++i) {
    held.emplace_back(best.matches()[i].index, best.matches()[i].score);
  }
  return held;
}

TEST(StreamingBestTest, BlockByBlockGivesTheBestOfTheWholeList) {
  std::vector<std::string> texts = GeneratedNames(6000, 21);
  // Two edge lengths: an empty name, and one of 300 bytes, longer than the 255 given to both
  // scorers.
  texts.push_back("");
  texts.push_back(std::string(300, 'i'));
  const Names names(texts);
  const std::string reference = "Ivan Petrov";
  const CutoffScorer scorer(reference, 255);
  // INT_MIN lets every name through and 101 none, as no score passes 100.
  for (int32_t cutoff : {INT_MIN, 0, 1, 80, 100, 101}) {
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{7},
                              std::size_t{5000}, SIZE_MAX}) {
      const Best expected = BruteForce(reference, names, cutoff, limit);
      // Blocks of one name, of a few, of many and of none in between.
      for (std::size_t block : {std::size_t{1}, std::size_t{999},
                                std::size_t{4096}, texts.size()}) {
        // Every Add that finds a match rebuilds the held array, so one-name blocks with a large
        // limit could copy thousands of matches per name.
        if (block == 1 && limit > 7) continue;
        for (unsigned threads : {1u, 2u, 8u}) {
          StreamingBest best(limit);
          for (std::size_t first = 0; first < texts.size(); first += block) {
            const std::size_t count = std::min(block, texts.size() - first);
            ASSERT_EQ(best.Add(scorer, Part(names, first, count), cutoff,
                               Threads(threads)),
                      Status::kOk);
            // An empty block between two others must neither change the matches nor shift the
            // indexes of the names that follow.
            ASSERT_EQ(best.Add(scorer, NameList{}, cutoff, Threads(threads)),
                      Status::kOk);
          }
          EXPECT_EQ(best.seen(), texts.size());
          ASSERT_EQ(Held(best), expected)
              << "cutoff " << cutoff << " limit " << limit << " block " << block
              << " threads " << threads;
        }
      }
    }
  }
}

TEST(StreamingBestTest, AFailedAddChangesNothing) {
  const Names names(GeneratedNames(5000, 22));
  const CutoffScorer scorer("Ivan Petrov", 255);
  StreamingBest best(10);
  ASSERT_EQ(best.Add(scorer, Part(names, 0, 2000), 0, Threads(2)), Status::kOk);
  const Best before = Held(best);
  // Lets memory run out at a later allocation each round.
  for (long failing : {0L, 1L, 2L}) {
    nothrow_allocations_left = failing;
    const Status status =
        best.Add(scorer, Part(names, 2000, 3000), 0, Threads(2));
    nothrow_allocations_left = -1;
    // After a success the 3000 names are in, so the checks against the earlier state no longer
    // apply.
    if (status == Status::kOk) break;
    EXPECT_EQ(status, Status::kMemory);
    EXPECT_EQ(Held(best), before);
    EXPECT_EQ(best.seen(), 2000u);
  }
  CountingInterrupt interrupt{1};
  BulkRun run = Threads(1);
  run.interrupt = Interrupt{&CountingInterrupt::Ask, &interrupt};
  // A fresh object, because the loop above may have ended with names added to the first; here
  // unchanged means still empty.
  StreamingBest stopped(10);
  EXPECT_EQ(stopped.Add(scorer, Part(names, 0, 5000), 0, run),
            Status::kInterrupted);
  EXPECT_EQ(stopped.count(), 0u);
  EXPECT_EQ(stopped.seen(), 0u);
}

}  // namespace
}  // namespace namescore::matching
