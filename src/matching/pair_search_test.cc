#include "matching/pair_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "matching/bulk_test_support.h"
#include "matching/groups.h"
#include "matching/prepared_names.h"
#include "similarity/similarity.h"
#include "similarity/trim.h"

namespace namescore::matching {
namespace {

using test_support::CountingInterrupt;
using test_support::Expected;
using test_support::FailingStarter;
using test_support::GeneratedNames;
using test_support::Names;
using test_support::nothrow_allocations_left;
using test_support::Prepared;
using test_support::Threads;

using Found = std::vector<std::tuple<std::size_t, std::size_t, int32_t>>;

// Every pair of the full scores with a score above 0, in query then name
// order; within one list only i < j.
Found BruteForce(const Names& queries, const Names& names, bool one_list,
                 int32_t scan_limit) {
  Found pairs;
  for (std::size_t q = 0; q < queries.texts.size(); ++q) {
    for (std::size_t n = one_list ? q + 1 : 0; n < names.texts.size(); ++n) {
      const int32_t score = SimilarityScore(Trim(queries.texts[q]),
                                            Trim(names.texts[n]), scan_limit);
      if (score > 0) pairs.emplace_back(q, n, score);
    }
  }
  return pairs;
}

// Those of `pairs` that reach `cutoff`.
Found AtLeast(const Found& pairs, int32_t cutoff) {
  Found kept;
  for (const auto& pair : pairs) {
    if (std::get<2>(pair) >= cutoff) kept.push_back(pair);
  }
  return kept;
}

// Every pair that `found` holds, drained `room` at a time.
Found Drained(FoundPairs& found, std::size_t room) {
  Found pairs;
  std::vector<Pair> out(room + 1, Pair{7, 7, -1});
  const std::size_t total = found.left();
  for (;;) {
    const std::size_t given = found.Drain(out.data(), room);
    EXPECT_EQ(out[room].score, -1) << "drained beyond the room";
    if (given == 0) break;
    for (std::size_t i = 0; i < given; ++i) {
      pairs.emplace_back(out[i].query, out[i].name, out[i].score);
    }
    EXPECT_EQ(found.left(), total - pairs.size());
  }
  return pairs;
}

// The pairs of a search in blocks of at least `block` pairs.
Found Searched(const Names& queries, const Names& names, bool one_list,
               int32_t scan_limit, int32_t cutoff, unsigned threads,
               std::size_t block = kLeastPairsPerBlock) {
  FoundPairs found;
  const Status status =
      one_list ? Duplicates(names.List(), scan_limit, cutoff, Threads(threads),
                            &found, block)
               : PairsAbove(queries.List(), names.List(), scan_limit, cutoff,
                            Threads(threads), &found, block);
  EXPECT_EQ(status, Status::kOk);
  return Drained(found, 1000);
}

std::vector<std::string> WithEdgeNames(std::vector<std::string> names) {
  names.push_back("");
  names.push_back(std::string(300, 'a'));
  names.push_back(std::string(300, 'a'));
  names.push_back(" \t");
  return names;
}

TEST(PairSearchTest, PairsAreThoseOfTheFullScoresInQueryThenNameOrder) {
  struct Case {
    std::size_t queries;
    std::size_t names;
    std::size_t block;  // the fewest pairs a block holds
  };
  // One block; many blocks of many rows; many blocks of one row and a
  // stretch of names each; an empty list on either side; one name.
  for (const Case& c :
       {Case{30, 400, kLeastPairsPerBlock}, Case{200, 900, 5000},
        Case{7, 3000, 500}, Case{0, 50, 1}, Case{50, 0, 1}, Case{1, 1, 1}}) {
    const Names queries(c.queries == 0
                            ? std::vector<std::string>()
                            : WithEdgeNames(GeneratedNames(c.queries, 11)));
    const Names names(c.names == 0
                          ? std::vector<std::string>()
                          : WithEdgeNames(GeneratedNames(c.names, 12)));
    const Found all = BruteForce(queries, names, false, 255);
    for (int32_t cutoff : {INT_MIN, 1, 80, 100, 101}) {
      const Found expected = AtLeast(all, cutoff);
      for (unsigned threads : {1u, 2u, 8u}) {
        ASSERT_EQ(
            Searched(queries, names, false, 255, cutoff, threads, c.block),
            expected)
            << c.queries << " x " << c.names << " cutoff " << cutoff
            << " threads " << threads;
      }
    }
  }
}

TEST(PairSearchTest, DuplicatesAreThePairsRightOfTheDiagonalOnce) {
  // A scan limit of 3 gives names of equal length different scores in the
  // two orders; the earlier name is the reference.
  // In one block, in blocks of many rows, and in blocks of one row and a
  // stretch of names, most of them left of the diagonal.
  struct Case {
    std::size_t names;
    std::size_t block;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{200, kLeastPairsPerBlock},
                        Case{1500, 6000}, Case{1500, 300}}) {
    const Names names(c.names == 0
                          ? std::vector<std::string>()
                          : WithEdgeNames(GeneratedNames(c.names, 13)));
    for (int32_t scan_limit : {255, 3}) {
      const Found all = BruteForce(names, names, true, scan_limit);
      for (int32_t cutoff : {1, 80, 100}) {
        const Found expected = AtLeast(all, cutoff);
        for (unsigned threads : {1u, 2u, 8u}) {
          ASSERT_EQ(Searched(names, names, true, scan_limit, cutoff, threads,
                             c.block),
                    expected)
              << c.names << " names, scan limit " << scan_limit << " cutoff "
              << cutoff << " threads " << threads;
        }
      }
    }
  }
}

// A scan limit and a cutoff, each a test of its own so that they run side
// by side.
class PreparedPairsTest
    : public testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(PreparedPairsTest, APreparedListOnEitherSideGivesThePairsOfThePlainOne) {
  // Near names and far ones, equal lengths and a scan limit of 3 (where the
  // order of the two names matters), in one block and in many blocks of
  // one row and a stretch of names each, which need not begin where a
  // stretch of the filter would.
  const auto [scan_limit, cutoff] = GetParam();
  const Names queries(WithEdgeNames(GeneratedNames(40, 15)));
  const Names names(WithEdgeNames(GeneratedNames(2500, 16)));
  const auto prepared_queries = Prepared(queries);
  const auto prepared_names = Prepared(names);
  for (std::size_t block : {kLeastPairsPerBlock, std::size_t{700}}) {
    for (unsigned threads : {1u, 3u}) {
      const BulkRun run = Threads(threads);
      FoundPairs found;
      ASSERT_EQ(PairsAbove(queries.List(), names.List(), scan_limit, cutoff,
                           run, &found, block),
                Status::kOk);
      const Found expected = Drained(found, 1000);
      ASSERT_EQ(
          Duplicates(names.List(), scan_limit, cutoff, run, &found, block),
          Status::kOk);
      const Found expected_within = Drained(found, 1000);
      const std::string what = "block " + std::to_string(block) + " threads " +
                               std::to_string(threads);
      ASSERT_EQ(PairsAbove(queries.List(), *prepared_names, scan_limit, cutoff,
                           run, &found, block),
                Status::kOk);
      EXPECT_EQ(Drained(found, 1000), expected) << "names " << what;
      ASSERT_EQ(PairsAbove(*prepared_queries, names.List(), scan_limit, cutoff,
                           run, &found, block),
                Status::kOk);
      EXPECT_EQ(Drained(found, 1000), expected) << "queries " << what;
      ASSERT_EQ(PairsAbove(*prepared_queries, *prepared_names, scan_limit,
                           cutoff, run, &found, block),
                Status::kOk);
      EXPECT_EQ(Drained(found, 1000), expected) << "both " << what;
      ASSERT_EQ(
          Duplicates(*prepared_names, scan_limit, cutoff, run, &found, block),
          Status::kOk);
      EXPECT_EQ(Drained(found, 1000), expected_within) << "duplicates " << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ScanLimitsAndCutoffs, PreparedPairsTest,
                         testing::Combine(testing::Values(255, 3),
                                          testing::Values(INT_MIN, 1, 60, 80,
                                                          100, 101)));

TEST(PairSearchTest, TheFullScoresAgreeWithThePlainOnes) {
  // The brute force above stands on SimilarityScore; here it is checked
  // against the score worked out the plain way, on a smaller list.
  const Names names(WithEdgeNames(GeneratedNames(120, 14)));
  for (int32_t scan_limit : {255, 3}) {
    Found expected;
    for (std::size_t i = 0; i < names.texts.size(); ++i) {
      for (std::size_t j = i + 1; j < names.texts.size(); ++j) {
        const int32_t score =
            Expected(names.texts[i], names.texts[j], scan_limit, 60);
        if (score > 0) expected.emplace_back(i, j, score);
      }
    }
    EXPECT_EQ(Searched(names, names, true, scan_limit, 60, 2), expected);
  }
}

// The groups by brute force: the pairs' names merged group by group until
// nothing changes, each labelled with its smallest index.
std::vector<std::size_t> GroupsByMerging(std::size_t count,
                                         const Found& pairs) {
  std::vector<std::size_t> labels(count);
  for (std::size_t i = 0; i < count; ++i) labels[i] = i;
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [a, b, score] : pairs) {
      const std::size_t low = std::min(labels[a], labels[b]);
      for (std::size_t& label : labels) {
        if ((label == labels[a] || label == labels[b]) && label != low) {
          label = low;
          changed = true;
        }
      }
    }
  }
  return labels;
}

TEST(GroupsTest, GroupsAreTheLinkedNamesLabelledByTheirSmallestIndex) {
  const Names names(WithEdgeNames(GeneratedNames(600, 15)));
  for (int32_t cutoff : {1, 80, 100}) {
    Found pairs = Searched(names, names, true, 255, cutoff, 2);
    const std::vector<std::size_t> expected =
        GroupsByMerging(names.texts.size(), pairs);
    // In the search's order and reversed, with the pairs' names swapped.
    for (bool reversed : {false, true}) {
      if (reversed) std::reverse(pairs.begin(), pairs.end());
      std::vector<std::size_t> first, second;
      for (const auto& [a, b, score] : pairs) {
        first.push_back(reversed ? b : a);
        second.push_back(reversed ? a : b);
      }
      std::vector<std::size_t> labels(names.texts.size() + 1, 777);
      ASSERT_TRUE(Groups(names.texts.size(), first.data(), second.data(),
                         pairs.size(), labels.data()));
      EXPECT_EQ(labels.back(), 777u) << "wrote beyond the names";
      labels.pop_back();
      EXPECT_EQ(labels, expected) << "cutoff " << cutoff;
    }
  }
  // A chain linked from its far end, and an index beyond the names.
  const std::size_t first[] = {3, 2, 1}, second[] = {4, 3, 2};
  std::vector<std::size_t> labels(5);
  ASSERT_TRUE(Groups(5, first, second, 3, labels.data()));
  EXPECT_EQ(labels, (std::vector<std::size_t>{0, 1, 1, 1, 1}));
  const std::size_t beyond[] = {5};
  EXPECT_FALSE(Groups(5, first, beyond, 1, labels.data()));
  EXPECT_TRUE(Groups(0, nullptr, nullptr, 0, nullptr));
}

// A search of `names` that fails as `make_fail` makes it: `status`, and
// nothing found.
template <typename MakeFail>
void ExpectSearchFails(Status status, const BulkRun& run, MakeFail make_fail) {
  const Names names(GeneratedNames(3000, 16));
  for (bool one_list : {false, true}) {
    FoundPairs found;
    make_fail();
    const Status got =
        one_list ? Duplicates(names.List(), 255, 1, run, &found)
                 : PairsAbove(names.List(), names.List(), 255, 1, run, &found);
    EXPECT_EQ(got, status) << one_list;
    EXPECT_EQ(found.left(), 0u);
    Pair out;
    EXPECT_EQ(found.Drain(&out, 1), 0u);
  }
}

TEST(PairSearchTest, AFailedThreadStartGivesItsCodeAndNoPair) {
  for (Status status : {Status::kThreads, Status::kMemory}) {
    const FailingStarter starter(1, status);
    BulkRun run = Threads(4);
    run.starter = &starter;
    ExpectSearchFails(status, run, [&] { starter.Reset(); });
  }
}

TEST(PairSearchTest, ExhaustedMemoryGivesItsCodeAndNoPair) {
  // 3000 names at cutoff 1 find some million pairs: hundreds of chunks.
  const Names names(GeneratedNames(3000, 16));
  for (unsigned threads : {1u, 4u}) {
    FoundPairs all;
    ASSERT_EQ(Duplicates(names.List(), 255, 1, Threads(threads), &all),
              Status::kOk);
    const Found expected = Drained(all, 4096);
    for (long failing : {0L, 1L, 2L, 3L, 10L, 100L, 300L}) {
      FoundPairs found;
      nothrow_allocations_left = failing;
      const Status status =
          Duplicates(names.List(), 255, 1, Threads(threads), &found);
      nothrow_allocations_left = -1;
      ASSERT_EQ(status, Status::kMemory) << failing << " " << threads;
      EXPECT_EQ(found.left(), 0u);
    }
    FoundPairs again;
    ASSERT_EQ(Duplicates(names.List(), 255, 1, Threads(threads), &again),
              Status::kOk);
    EXPECT_EQ(Drained(again, 333), expected);
  }
}

TEST(PairSearchTest, TheInterruptStopsTheSearchFromTheCallingThread) {
  const Names names(GeneratedNames(3000, 17));
  for (const auto& [threads, stop_at] :
       {std::pair{1u, 1}, std::pair{1u, 3}, std::pair{3u, 1}}) {
    for (bool one_list : {false, true}) {
      CountingInterrupt interrupt{stop_at};
      BulkRun run = Threads(threads);
      run.interrupt = Interrupt{&CountingInterrupt::Ask, &interrupt};
      FoundPairs found;
      EXPECT_EQ(one_list ? Duplicates(names.List(), 255, 1, run, &found)
                         : PairsAbove(names.List(), names.List(), 255, 1, run,
                                      &found),
                Status::kInterrupted);
      EXPECT_EQ(found.left(), 0u);
      EXPECT_EQ(interrupt.calls, stop_at) << "asked again after a stop";
      EXPECT_FALSE(interrupt.other_thread);
    }
  }
}

}  // namespace
}  // namespace namescore::matching
