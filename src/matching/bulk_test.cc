/*
 * Compares the bulk calls with scores worked out one pair at a time, over cutoffs, limits, scan
 * limits and thread counts, then makes the calls fail by thread starts, by memory and by the
 * interrupt. Outputs are mostly filled beforehand with values that no score takes (-1 or 222),
 * often with one element to spare, so that a missing or stray write shows. The memory test drives
 * a counter shared with the test support, nothrow_allocations_left, which has to be back at -1
 * before other code runs. The guarded lists turn a read past the end of a list into a crash.
 */
#include "matching/bulk.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "matching/bulk_test_support.h"
#include "matching/pair_search.h"
#include "similarity/trim.h"
#include "support/literal_similarity.h"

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
using testing_support::LiteralSimilarityScore;

// Both ends of the score range and the values just beyond them: 0 and below let every name
// through, 1 is the first to drop a score of 0, and 101 is out of reach. INT_MIN would also show
// up arithmetic on the cutoff that overflows.
const int32_t kCutoffs[] = {INT_MIN, -5, 0, 1, 40, 70, 100, 101};

// The expected scores are worked out once per cutoff and held against each thread count, so a
// result that depends on how the work is split fails too.
TEST(BulkTest, ScoreManyIsTheCutoffScoreOfEachName) {
  const Names names(GeneratedNames(3000, 1));
  const std::string reference = "Ivan Petrov";
  const CutoffScorer scorer(reference, 255);
  for (int32_t cutoff : kCutoffs) {
    std::vector<int32_t> expected;
    for (const std::string& name : names.texts) {
      expected.push_back(Expected(reference, name, 255, cutoff));
    }
    for (unsigned threads : {1u, 2u, 8u, 0u}) {
      // One element more than there are names. It has to keep its -1, and is taken off before the
      // vectors are compared.
      std::vector<int32_t> scores(names.texts.size() + 1, -1);
      ASSERT_EQ(ScoreMany(scorer, names.List(), cutoff, Threads(threads),
                          scores.data()),
                Status::kOk);
      EXPECT_EQ(scores.back(), -1) << "wrote beyond the names";
      scores.pop_back();
      ASSERT_EQ(scores, expected)
          << "cutoff " << cutoff << " threads " << threads;
    }
  }
}

// The best `limit` of `names` by brute force: every qualifying name sorted
// by score, then by index.
std::vector<std::pair<std::size_t, int32_t>> BestByBruteForce(
    const std::string& reference, const std::vector<std::string>& names,
    int32_t scan_limit, int32_t cutoff, std::size_t limit) {
  std::vector<std::pair<std::size_t, int32_t>> all;
  // No score is above 100, so the answer is known to be empty without scoring a name.
  if (cutoff > 100) return all;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Both texts are trimmed first, so blanks around a name have no effect on the expected score.
    const int32_t score = LiteralSimilarityScore(
        std::string(Trim(reference)), std::string(Trim(names[i])), scan_limit);
    if (score >= cutoff) all.emplace_back(i, score);
  }
  // The list was filled in index order and a stable sort keeps that order among equals, which
  // gives the tie rule without comparing indices: scores 80, 90, 80 at 0, 1, 2 come out as 1, 0,
  // 2.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.second > b.second;
  });
  if (all.size() > limit) all.resize(limit);
  return all;
}

// Runs Extract and returns its matches as pairs that compare directly with those of
// BestByBruteForce. The checks in here are EXPECT ones, since ASSERT cannot be used in a function
// that returns a value.
std::vector<std::pair<std::size_t, int32_t>> Extracted(
    const CutoffScorer& scorer, const Names& names, int32_t cutoff,
    std::size_t limit, unsigned threads) {
  // Room for the most matches there can be, plus one that must stay as it is. With limit 0 or an
  // empty list the array still has that one element.
  std::vector<Match> matches(std::min(limit, names.texts.size()) + 1,
                             Match{999999, -1});
  // A count that Extract has to replace, also when it finds nothing.
  std::size_t found = 12345;
  EXPECT_EQ(Extract(scorer, names.List(), cutoff, limit, Threads(threads),
                    WriterInto(matches.data()), &found),
            Status::kOk);
  EXPECT_EQ(matches.back().score, -1) << "wrote beyond the room";
  std::vector<std::pair<std::size_t, int32_t>> result;
  // The second condition keeps a wrong count from reading past the array; the check after the loop
  // then reports it.
  for (std::size_t i = 0; i < found && i < matches.size(); ++i) {
    result.emplace_back(matches[i].index, matches[i].score);
  }
  EXPECT_LE(found, std::min(limit, names.texts.size()));
  return result;
}

TEST(BulkTest, ExtractGivesTheBestByScoreThenListOrder) {
  struct Case {
    std::vector<std::string> names;
    std::string reference;
    int32_t scan_limit;
  };
  // With scan limit 1 a name of k a's and 20 - k x's scores k against 20
  // a's: each name beats the one before by exactly one point.
  std::vector<std::string> rising;
  // The best name comes last, so a full list of the best keeps being replaced: with limit 3 and
  // cutoff 0 the answer is indices 19, 18, 17 with scores 20, 19, 18. A worst score held that is
  // out of date by one point would give a wrong list.
  for (std::size_t k = 1; k <= 20; ++k) {
    rising.push_back(std::string(k, 'a') + std::string(20 - k, 'x'));
  }
  // Thousands of names (several blocks, many ties), one name, none; a
  // reference that every name ties with at 0; names that each beat the
  // worst one held by one point.
  for (const Case& c :
       {Case{GeneratedNames(5000, 2), "Ivan Petrov", 255},
        Case{GeneratedNames(2500, 2), "petr", 3},
        Case{GeneratedNames(1, 2), "ivan", 255}, Case{{}, "ivan", 255},
        Case{GeneratedNames(40, 2), "", 255},
        Case{rising, std::string(20, 'a'), 1}}) {
    const Names names(c.names);
    const std::size_t count = c.names.size();
    const CutoffScorer scorer(c.reference, c.scan_limit);
    for (int32_t cutoff : kCutoffs) {
      // Limits of nothing, of a few, of exactly the whole list and of more than it holds. For the
      // empty list the last two are 0 and 7, and both must find nothing.
      for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3},
                                std::size_t{50}, count, count + 7}) {
        const auto expected = BestByBruteForce(c.reference, names.texts,
                                               c.scan_limit, cutoff, limit);
        for (unsigned threads : {1u, 2u, 8u}) {
          ASSERT_EQ(Extracted(scorer, names, cutoff, limit, threads), expected)
              << count << " names, '" << c.reference << "' cutoff " << cutoff
              << " limit " << limit << " threads " << threads;
        }
      }
    }
  }
}

TEST(BulkTest, MatrixIsTheCutoffScoreOfEveryPair) {
  const Names references(GeneratedNames(23, 3));
  for (std::size_t name_count :
       {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
    const Names names(GeneratedNames(name_count, 4));
    for (int32_t scan_limit : {255, 4}) {
      for (int32_t cutoff : {-5, 0, 60, 100, 101}) {
        std::vector<uint8_t> expected;
        for (const std::string& reference : references.texts) {
          for (const std::string& name : names.texts) {
            // References are the outer loop, so the score of reference r and name n lands at r *
            // name_count + n, the layout that Matrix promises. Scores end at 100, so the cast to a
            // byte loses nothing and 222 cannot be mistaken for one.
            expected.push_back(static_cast<uint8_t>(
                Expected(reference, name, scan_limit, cutoff)));
          }
        }
        for (unsigned threads : {1u, 2u, 8u}) {
          std::vector<uint8_t> scores(expected.size() + 1, 222);
          ASSERT_EQ(Matrix(references.List(), names.List(), scan_limit, cutoff,
                           Threads(threads), scores.data()),
                    Status::kOk);
          EXPECT_EQ(scores.back(), 222) << "wrote beyond the matrix";
          scores.pop_back();
          ASSERT_EQ(scores, expected)
              << name_count << " names, limit " << scan_limit << " cutoff "
              << cutoff << " threads " << threads;
        }
      }
    }
  }
  // No references but some names: the matrix has no rows, so the call succeeds and the one byte it
  // is given stays as it was.
  std::vector<uint8_t> untouched(1, 222);
  EXPECT_EQ(Matrix(NameList{}, references.List(), 255, 0, Threads(4),
                   untouched.data()),
            Status::kOk);
  EXPECT_EQ(untouched[0], 222);
}

TEST(BulkTest, RowWiseIsTheCutoffScoreOfEachRow) {
  // Rows of equal and of different lengths, empty and blank names, names
  // beyond the cut; scored both ways round, since the order matters. In
  // `runs`, the same reference comes in runs of 1 to 6 rows, some across
  // the blocks' bounds, and a run may go on with an equal copy of the text.
  const Names a(GeneratedNames(3000, 9));
  const Names b(GeneratedNames(3000, 10));
  std::vector<std::string> repeated;
  // Name i is repeated i % 6 + 1 times: name 0 fills one row, name 5 six rows, name 6 one again,
  // 21 rows for each six names. The inner condition cuts the last run short, so the list ends up
  // exactly as long as `a`, as rows need.
  for (std::size_t i = 0; repeated.size() < a.texts.size(); ++i) {
    for (std::size_t k = 0; k <= i % 6 && repeated.size() < a.texts.size();
         ++k) {
      repeated.push_back(a.texts[i]);
    }
  }
  const Names runs(repeated);
  for (int32_t scan_limit : {255, 3}) {
    for (int32_t cutoff : {INT_MIN, 0, 1, 80, 100, 101}) {
      for (const auto& [first, second] :
           {std::pair{&a, &b}, std::pair{&b, &a}, std::pair{&a, &a},
            std::pair{&runs, &b}, std::pair{&runs, &a}}) {
        std::vector<uint8_t> expected;
        for (std::size_t i = 0; i < first->texts.size(); ++i) {
          expected.push_back(static_cast<uint8_t>(
              Expected(first->texts[i], second->texts[i], scan_limit, cutoff)));
        }
        // Prepared once for each pair of lists and then used with each thread count, so the calls
        // must leave a prepared list fit for further use.
        const auto prepared_first = Prepared(*first);
        const auto prepared_second = Prepared(*second);
        for (unsigned threads : {1u, 2u, 8u}) {
          std::vector<uint8_t> scores(expected.size() + 1, 222);
          ASSERT_EQ(RowWise(first->List(), second->List(), scan_limit, cutoff,
                            Threads(threads), scores.data()),
                    Status::kOk);
          // A prepared list on either side or both gives the same rows.
          for (int sides = 1; sides <= 3; ++sides) {
            // Filled anew for each choice of sides, so that rows left from the call before cannot
            // pass for this one's. 1 prepares the first list, 2 the second, 3 both.
            std::vector<uint8_t> prepared(expected.size(), 222);
            const Status status =
                sides == 1
                    ? RowWise(*prepared_first, second->List(), scan_limit,
                              cutoff, Threads(threads), prepared.data())
                : sides == 2
                    ? RowWise(first->List(), *prepared_second, scan_limit,
                              cutoff, Threads(threads), prepared.data())
                    : RowWise(*prepared_first, *prepared_second, scan_limit,
                              cutoff, Threads(threads), prepared.data());
            ASSERT_EQ(status, Status::kOk);
            EXPECT_EQ(prepared, expected) << "prepared sides " << sides;
          }
          EXPECT_EQ(scores.back(), 222) << "wrote beyond the rows";
          scores.pop_back();
          ASSERT_EQ(scores, expected)
              << "scan limit " << scan_limit << " cutoff " << cutoff
              << " threads " << threads;
        }
      }
    }
  }
}

// Copies of a name list's arrays, each ending where a page that cannot be
// read begins, so that a read one element past either ends the process.
class GuardedNames {
 public:
  // Copies the arrays of pointers and lengths but not the characters, which stay where `names` has
  // them, so `names` must outlive this object.
  explicit GuardedNames(const Names& names)
      : bytes_(Guarded(names.bytes)), lengths_(Guarded(names.lengths)) {
    count_ = names.texts.size();
  }
  ~GuardedNames() {
    Release(bytes_);
    Release(lengths_);
  }
  // A copy would hold the same mappings, and the second destructor would unmap memory that is
  // already gone.
  GuardedNames(const GuardedNames&) = delete;
  GuardedNames& operator=(const GuardedNames&) = delete;

  // The list only points into the mappings and must not be used after this object is destroyed.
  NameList List() const {
    return NameList{static_cast<const char* const*>(bytes_.end),
                    static_cast<const std::size_t*>(lengths_.end), count_};
  }

 private:
  // `start` and `size` are what munmap needs; the list itself begins at `end`, somewhere inside
  // the mapping.
  struct Mapping {
    void* start;
    std::size_t size;
    const void* end;  // the copy, which ends at the unreadable page
  };
  // Copies the items byte by byte, which holds for plain types such as the pointers and lengths
  // used here.
  template <typename T>
  static Mapping Guarded(const std::vector<T>& items) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = items.size() * sizeof(T);
    // The size rounded up to whole pages, plus one page, so even an empty list has readable memory
    // before the guard. With pages of 4096 bytes, 17 items of 8 bytes take 136 bytes: 8192 are
    // readable and the copy starts at 8056.
    const std::size_t readable = (bytes + page - 1) / page * page + page;
    void* start = mmap(nullptr, readable + page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(start, MAP_FAILED);
    char* guard = static_cast<char*>(start) + readable;
    // Protection works on whole pages, which is why the guard starts at a page boundary and the
    // copy is pushed up against it, not placed at the start of the mapping.
    EXPECT_EQ(mprotect(guard, page, PROT_NONE), 0);
    // The guard is page-aligned and `bytes` is a multiple of the item size, so the copy is aligned
    // for its type.
    char* copy = guard - bytes;
    // An empty vector may give a null pointer, which memcpy must not be handed even for a size of
    // 0.
    if (bytes > 0) std::memcpy(copy, items.data(), bytes);
    return Mapping{start, readable + page, copy};
  }
  static void Release(const Mapping& mapping) {
    munmap(mapping.start, mapping.size);
  }

  Mapping bytes_, lengths_;
  std::size_t count_;
};

// Every bulk call, on every thread count, reads no pointer or length past
// the end of its lists: each list here ends at an unreadable page.
// A thread count and a cutoff, each a test of its own so that they run side
// by side.
class GuardedListsTest
    : public testing::TestWithParam<std::tuple<unsigned, int32_t>> {};

// The scores themselves are not looked at: a read past a list ends the process, so what is left to
// check is that each call reports success.
TEST_P(GuardedListsTest, NoCallReadsPastTheEndOfItsLists) {
  const auto [threads, cutoff] = GetParam();
  const CutoffScorer scorer("Ivan Petrov", 255);
  // Sizes that leave a remainder when work is done in groups: 17 is one past 16, and 8197 names in
  // blocks of kNamesPerBlock are eight full blocks and one of 5.
  for (std::size_t count :
       {std::size_t{1}, std::size_t{17}, std::size_t{4096 * 2 + 5}}) {
    const Names texts(GeneratedNames(count, 9));
    // Declared after `texts`, and so destroyed before it, since the guarded arrays point to its
    // characters. The references below follow the same order.
    const GuardedNames names(texts);
    const Names reference_texts(GeneratedNames(3, 10));
    const GuardedNames references(reference_texts);
    std::vector<int32_t> scores(count);
    EXPECT_EQ(ScoreMany(scorer, names.List(), cutoff, Threads(threads),
                        scores.data()),
              Status::kOk);
    std::vector<Match> matches(count);
    std::size_t found = 0;
    EXPECT_EQ(Extract(scorer, names.List(), cutoff, count, Threads(threads),
                      WriterInto(matches.data()), &found),
              Status::kOk);
    std::vector<uint8_t> matrix(3 * count);
    EXPECT_EQ(Matrix(references.List(), names.List(), 255, cutoff,
                     Threads(threads), matrix.data()),
              Status::kOk);
    // The same list on both sides. `matrix` has room for 3 * count scores, of which the rows take
    // the first `count`.
    EXPECT_EQ(RowWise(names.List(), names.List(), 255, cutoff, Threads(threads),
                      matrix.data()),
              Status::kOk);
    FoundPairs found_pairs;
    EXPECT_EQ(PairsAbove(references.List(), names.List(), 255, cutoff,
                         Threads(threads), &found_pairs, 100),
              Status::kOk);
    EXPECT_EQ(Duplicates(names.List(), 255, cutoff, Threads(threads),
                         &found_pairs, 100),
              Status::kOk);
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndCutoffs, GuardedListsTest,
                         testing::Combine(testing::Values(1u, 2u, 8u),
                                          testing::Values(0, 50)));

// Each call with the failure `make_fail` gives `status` and leaves its
// outputs as they were (extract's count 0).
template <typename MakeFail>
void ExpectFailureWritesNothing(Status status, const BulkRun& run,
                                MakeFail make_fail) {
  // The calls share one `run`, and make_fail comes right before each of them to set the failure up
  // afresh, so what one call used up does not decide how the next one ends.
  const Names names(GeneratedNames(5000, 5));
  const CutoffScorer scorer("Ivan Petrov", 255);
  std::vector<int32_t> scores(names.texts.size(), -1);
  make_fail();
  EXPECT_EQ(ScoreMany(scorer, names.List(), 0, run, scores.data()), status);
  // std::count returns a signed number, hence the cast of the size. Finding -1 in each place shows
  // that not even a part of the scores was written.
  EXPECT_EQ(std::count(scores.begin(), scores.end(), -1),
            static_cast<long>(scores.size()));

  std::vector<Match> matches(10, Match{7, -1});
  std::size_t found = 99;
  make_fail();
  EXPECT_EQ(Extract(scorer, names.List(), 0, 10, run,
                    WriterInto(matches.data()), &found),
            status);
  // The count is the one output that a failed Extract does set: 99 becomes 0, while the matches
  // keep their filling.
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(matches[0].score, -1);

  std::vector<uint8_t> matrix(3 * names.texts.size(), 222);
  const Names references(GeneratedNames(3, 6));
  make_fail();
  EXPECT_EQ(Matrix(references.List(), names.List(), 255, 0, run, matrix.data()),
            status);
  EXPECT_EQ(std::count(matrix.begin(), matrix.end(), 222),
            static_cast<long>(matrix.size()));

  // The same on a prepared list, and the making of one.
  const auto list = Prepared(names);
  // The prepared list was made without `run`, so the failure is left for the call below. `scores`
  // needs no new filling, as the first check found it untouched.
  make_fail();
  EXPECT_EQ(ScoreMany(scorer, *list, 80, run, scores.data()), status);
  EXPECT_EQ(std::count(scores.begin(), scores.end(), -1),
            static_cast<long>(scores.size()));
  make_fail();
  EXPECT_EQ(
      Extract(scorer, *list, 80, 10, run, WriterInto(matches.data()), &found),
      status);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(matches[0].score, -1);
  // Enough rows for several blocks of long rows.
  const Names many_references(GeneratedNames(40, 6));
  std::vector<uint8_t> long_matrix(40 * names.texts.size(), 222);
  make_fail();
  EXPECT_EQ(
      Matrix(many_references.List(), *list, 255, 80, run, long_matrix.data()),
      status);
  EXPECT_EQ(std::count(long_matrix.begin(), long_matrix.end(), 222),
            static_cast<long>(long_matrix.size()));
  std::unique_ptr<PreparedNames> made;
  make_fail();
  EXPECT_EQ(PreparedNames::Make(names.List(), run, &made), status);
  // A failed Make hands out no list, not even a partly built one.
  EXPECT_EQ(made, nullptr);

  std::vector<uint8_t> rows(names.texts.size(), 222);
  make_fail();
  EXPECT_EQ(RowWise(names.List(), names.List(), 255, 0, run, rows.data()),
            status);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 222),
            static_cast<long>(rows.size()));
}

TEST(BulkTest, AFailedThreadStartGivesItsCodeAndWritesNothing) {
  for (Status status : {Status::kThreads, Status::kMemory}) {
    for (int failing : {0, 2}) {
      const FailingStarter starter(failing, status);
      // More than one thread is asked for, so that the calls have threads to start and the starter
      // gets its chance to fail.
      BulkRun run = Threads(4);
      // `run` keeps only a pointer, so the starter is declared before it and lives through the
      // calls.
      run.starter = &starter;
      ExpectFailureWritesNothing(status, run, [&] { starter.Reset(); });
    }
  }
}

// Fails the first, second, ... allocation of each call until the call gets
// all it needs: every failure gives kMemory and leaves the output as it was,
// and the call that succeeds gives what it gives with memory to spare.
TEST(BulkTest, ExhaustedMemoryGivesItsCodeAndWritesNothing) {
  const Names names(GeneratedNames(5000, 5));
  const Names references(GeneratedNames(3, 6));
  const CutoffScorer scorer("Ivan Petrov", 255);
  const auto list = Prepared(names);
  using Call = std::function<Status(const BulkRun&, std::vector<int32_t>*)>;
  // Each entry fills its own output, makes one call and packs what the output then holds into
  // numbers, so that a single loop can test them all. The filling is done again on each call, or a
  // failure could hide behind values from an earlier try.
  const std::vector<std::pair<const char*, Call>> calls = {
      {"score many",
       [&](const BulkRun& run, std::vector<int32_t>* out) {
         out->assign(names.texts.size(), -1);
         return ScoreMany(scorer, names.List(), 0, run, out->data());
       }},
      {"extract",
       [&](const BulkRun& run, std::vector<int32_t>* out) {
         std::vector<Match> matches(10, Match{7, -1});
         std::size_t found = 99;
         const Status status = Extract(scorer, names.List(), 0, 10, run,
                                       WriterInto(matches.data()), &found);
         // The count first, then index and score of the ten matches in turn: 21 numbers, whatever
         // the count is.
         out->assign(1, static_cast<int32_t>(found));
         for (const Match& m : matches) {
           out->push_back(static_cast<int32_t>(m.index));
           out->push_back(m.score);
         }
         return status;
       }},
      {"matrix",
       [&](const BulkRun& run, std::vector<int32_t>* out) {
         std::vector<uint8_t> matrix(3 * names.texts.size(), 222);
         const Status status = Matrix(references.List(), names.List(), 255, 0,
                                      run, matrix.data());
         out->assign(matrix.begin(), matrix.end());
         return status;
       }},
      {"prepared score many",
       [&](const BulkRun& run, std::vector<int32_t>* out) {
         out->assign(names.texts.size(), -1);
         return ScoreMany(scorer, *list, 80, run, out->data());
       }},
      {"prepared extract",
       [&](const BulkRun& run, std::vector<int32_t>* out) {
         std::vector<Match> matches(10, Match{7, -1});
         std::size_t found = 99;
         const Status status = Extract(scorer, *list, 80, 10, run,
                                       WriterInto(matches.data()), &found);
         out->assign(1, static_cast<int32_t>(found));
         for (const Match& m : matches) {
           out->push_back(static_cast<int32_t>(m.index));
           out->push_back(m.score);
         }
         return status;
       }},
      {"prepared matrix",
       [&](const BulkRun& run, std::vector<int32_t>* out) {
         std::vector<uint8_t> matrix(3 * names.texts.size(), 222);
         const Status status =
             Matrix(references.List(), *list, 255, 80, run, matrix.data());
         out->assign(matrix.begin(), matrix.end());
         return status;
       }},
      {"prepare",
       [&](const BulkRun& run, std::vector<int32_t>* out) {
         std::unique_ptr<PreparedNames> made;
         const Status status = PreparedNames::Make(names.List(), run, &made);
         // -1 stands for no list, which a count of names cannot be.
         out->assign(
             1, made == nullptr ? -1 : static_cast<int32_t>(made->count()));
         return status;
       }},
  };
  for (const auto& [what, call] : calls) {
    for (unsigned threads : {1u, 4u}) {
      std::vector<int32_t> expected;
      // -1 sets no limit, so this first run gives the output that the later success is compared
      // with.
      nothrow_allocations_left = -1;
      call(Threads(threads), &expected);
      // What the call's output holds before the call.
      const std::string call_name = what;
      // One number per output element, told apart by the call's name: 222 for the two matrix
      // calls, -1 for the scores and for a list not made.
      std::vector<int32_t> untouched(
          expected.size(),
          call_name.find("matrix") != std::string::npos ? 222 : -1);
      // Extract's output after a failure is the count 0, then ten matches of index 7 and score -1.
      if (call_name.find("extract") != std::string::npos) {
        untouched.assign(1, 0);
        for (int i = 0; i < 10; ++i) {
          untouched.push_back(7);
          untouched.push_back(-1);
        }
      }
      long failing = 0;
      // `failing` is how many allocations succeed before one fails. A call that needs three fails
      // at 0, 1 and 2 and ends the loop at 3, so the loop tries each point of failure without
      // knowing their number.
      for (;; ++failing) {
        std::vector<int32_t> out;
        nothrow_allocations_left = failing;
        const Status status = call(Threads(threads), &out);
        // Lifted before the checks: they may need memory themselves, and a failed ASSERT leaves
        // the test at once, which would carry the limit into the tests after it.
        nothrow_allocations_left = -1;
        if (status == Status::kOk) {
          EXPECT_EQ(out, expected) << what << " " << threads;
          break;
        }
        // ASSERT and not EXPECT, since a call that kept giving a wrong status would otherwise keep
        // the loop going for good.
        ASSERT_EQ(status, Status::kMemory) << what << " " << failing;
        ASSERT_EQ(out, untouched) << what << " " << failing;
      }
      // With one thread a call may get by without allocating and succeed at the first try, so only
      // the runs with several threads must have failed at least once.
      if (threads > 1) {
        EXPECT_GT(failing, 0) << what << " never allocated";
      }
    }
  }
}

TEST(BulkTest, TheInterruptStopsTheCallFromTheCallingThread) {
  // Enough names for a third question to come up in a single-threaded run: 20000 are 20 blocks of
  // kNamesPerBlock.
  const Names names(GeneratedNames(20000, 7));
  const Names references(GeneratedNames(4, 8));
  const CutoffScorer scorer("Ivan Petrov", 255);
  const auto list = Prepared(names);
  std::vector<int32_t> scores(names.texts.size());
  std::vector<Match> matches(5);
  std::vector<uint8_t> matrix(4 * names.texts.size());
  // With several threads only the first question comes at a known point:
  // before the calling thread's first block.
  for (const auto& [threads, stop_at] :
       {std::pair{1u, 1}, std::pair{1u, 3}, std::pair{3u, 1}}) {
    {
      std::size_t found = 99;
      // Each call has a counter of its own, because a shared one would go on from where the last
      // call left it and stop at the wrong question.
      CountingInterrupt many{stop_at}, best{stop_at}, matrix_calls{stop_at};
      BulkRun run = Threads(threads);
      run.interrupt = Interrupt{&CountingInterrupt::Ask, &many};
      EXPECT_EQ(ScoreMany(scorer, names.List(), 0, run, scores.data()),
                Status::kInterrupted);
      run.interrupt = Interrupt{&CountingInterrupt::Ask, &best};
      EXPECT_EQ(Extract(scorer, names.List(), 0, 5, run,
                        WriterInto(matches.data()), &found),
                Status::kInterrupted);
      // An interrupted call may leave scores half written, so of the outputs only the count, and
      // below it the prepared list that was not made, are checked.
      EXPECT_EQ(found, 0u);
      run.interrupt = Interrupt{&CountingInterrupt::Ask, &matrix_calls};
      EXPECT_EQ(
          Matrix(references.List(), names.List(), 255, 0, run, matrix.data()),
          Status::kInterrupted);
      CountingInterrupt prepare{stop_at}, prepared_best{stop_at}, rows{stop_at};
      std::unique_ptr<PreparedNames> made;
      run.interrupt = Interrupt{&CountingInterrupt::Ask, &prepare};
      EXPECT_EQ(PreparedNames::Make(names.List(), run, &made),
                Status::kInterrupted);
      EXPECT_EQ(made, nullptr);
      run.interrupt = Interrupt{&CountingInterrupt::Ask, &prepared_best};
      EXPECT_EQ(Extract(scorer, *list, 80, 5, run, WriterInto(matches.data()),
                        &found),
                Status::kInterrupted);
      run.interrupt = Interrupt{&CountingInterrupt::Ask, &rows};
      EXPECT_EQ(RowWise(names.List(), names.List(), 255, 0, run, matrix.data()),
                Status::kInterrupted);
      for (CountingInterrupt* interrupt :
           {&many, &best, &matrix_calls, &prepare, &prepared_best, &rows}) {
        // Equal counts show two things: the call did get as far as question `stop_at`, and it
        // asked none after being told to stop.
        EXPECT_EQ(interrupt->calls, stop_at) << "asked again after a stop";
        EXPECT_FALSE(interrupt->other_thread);
      }
    }
  }
  // A callback that never stops leaves the result as it is.
  CountingInterrupt never{INT_MAX};
  BulkRun run = Threads(3);
  run.interrupt = Interrupt{&CountingInterrupt::Ask, &never};
  EXPECT_EQ(ScoreMany(scorer, names.List(), 0, run, scores.data()),
            Status::kOk);
  // How many questions come up depends on which blocks the calling thread happens to take, so no
  // exact number can be expected, only that it asked.
  EXPECT_GT(never.calls, 0);
  EXPECT_FALSE(never.other_thread);
}

}  // namespace
}  // namespace namescore::matching
