/*
 * Tests the prepared list against plainer ways to the same answers. Generated names are held both
 * as a plain list and as a prepared one; the class bounds are checked against a byte-by-byte
 * shared count, and the bulk calls against the same calls on the plain list. The comparisons are
 * repeated over vector paths, thread counts, cutoffs and result limits, with spare entries behind
 * the outputs to show a write too far. The vector path is state shared by the process, so the
 * tests that change it use a fixture that puts it back.
 */
#include "matching/prepared_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "matching/bulk.h"
#include "matching/class_bounds.h"
#include "matching/class_summary.h"
#include "similarity/folded_bytes.h"
#include "similarity/trim.h"

namespace namescore::matching {
namespace {

// The names as a NameList of their own.
struct Plain {
  std::vector<std::string> texts;
  // These point into the strings of texts, so texts must stay unchanged, and this object alive, as
  // long as a List() is in use.
  std::vector<const char*> bytes;
  std::vector<std::size_t> lengths;

  explicit Plain(std::vector<std::string> all) : texts(std::move(all)) {
    for (const std::string& text : texts) {
      // An empty name is passed as a null pointer with length 0, so that the calls under test meet
      // that form of input too.
      bytes.push_back(text.empty() ? nullptr : text.data());
      lengths.push_back(text.size());
    }
  }
  NameList List() const {
    return NameList{bytes.data(), lengths.data(), texts.size()};
  }
};

std::unique_ptr<PreparedNames> Prepared(const Plain& names, unsigned threads) {
  BulkRun run;
  run.threads = threads;
  std::unique_ptr<PreparedNames> made;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns one. After a failure the caller gets a null pointer.
  EXPECT_EQ(PreparedNames::Make(names.List(), run, &made), Status::kOk);
  return made;
}

// Names of few letters, so that many share much and repeat letters: Latin
// and Cyrillic of both cases, blanks inside and around, the six catch-all
// classes' bytes, duplicates, an empty name and one of 300 bytes.
std::vector<std::string> VariedNames(std::size_t count, unsigned seed) {
  static const char* const kParts[] = {"ivan",
                                       "Petrov",
                                       "anna",
                                       "\xC8\xE2\xE0\xED",
                                       "\xE8\xE2\xE0\xED",
                                       "aaaa",
                                       " ",
                                       "-",
                                       "\xA8\xB8",
                                       "o'",
                                       "Nikola",
                                       "\x01",
                                       "7",
                                       "\xCF\xE5\xF2\xF0\xEE\xE2\xE0",
                                       "ev"};
  // The standard fixes the sequence of mt19937, so a seed gives the same names on every run and a
  // failure can be repeated.
  std::mt19937 random(seed);
  std::vector<std::string> names = {"", std::string(300, 'a'), "  ivan  ",
                                    "ivan"};
  while (names.size() < count) {
    std::string name;
    // From 0 to 5 parts; 0 parts give one more empty name.
    const std::size_t parts = random() % 6;
    for (std::size_t p = 0; p < parts; ++p) name += kParts[random() % 15];
    // The long prefix takes names to the cut at 255 and over it: with 4 bytes behind it a name has
    // 254, with 6 it has 256.
    if (random() % 40 == 0) name = std::string(250, 'v') + name;
    if (random() % 20 == 0 && !names.empty())
      name = names[random() % names.size()];
    names.push_back(name);
  }
  // Needed for counts below 4, where the fixed names at the start are already too many: a count of
  // 1 leaves just the empty name.
  names.resize(count);
  return names;
}

// The shared count of the cut, folded texts, one byte value at a time.
int SharedCount(std::string_view a, std::string_view b) {
  // Counts the bytes of a, then lets each byte of b use up one of them, so a repeated byte is
  // shared only as often as both texts have it. For aab and abb the counts are a 2 and b 1; b's
  // bytes take one a and one b, its second b finds none left, and the result is 2.
  int counts[256] = {};
  for (int i = 0; i < scoring::CutLength(a); ++i)
    ++counts[scoring::FoldedAt(a, i)];
  int shared = 0;
  for (int i = 0; i < scoring::CutLength(b); ++i) {
    int& count = counts[scoring::FoldedAt(b, i)];
    if (count > 0) {
      --count;
      ++shared;
    }
  }
  return shared;
}

const VectorPath kPaths[] = {VectorPath::kSse2, VectorPath::kAvx2};

// Every path of the process, and back to the widest at the end.
class PathTest : public testing::Test {
 protected:
  // Runs after a failed ASSERT as well, so a narrower path never leaks into the tests that follow.
  void TearDown() override { LimitVectorPath(VectorPath::kAvx2); }
};

TEST_F(PathTest, TheClassBoundIsAtLeastTheSharedCountOnEveryPath) {
  const Plain names(VariedNames(3000, 1));
  const auto list = Prepared(names, 1);
  for (const std::string& reference : VariedNames(60, 2)) {
    const std::string_view trimmed = Trim(reference);
    const ReferenceClasses classes(trimmed.data(), scoring::CutLength(trimmed));
    std::vector<uint8_t> sse2(names.texts.size()), avx2(names.texts.size());
    for (VectorPath path : kPaths) {
      LimitVectorPath(path);
      // An odd start and count, so that every path runs its tail too.
      std::vector<uint8_t>& bounds = path == VectorPath::kSse2 ? sse2 : avx2;
      // The three calls together fill each entry once: with 3000 names, 1 to 2998 here, then 0,
      // then 2999. The output pointer moves along with the start because results are written from
      // the pointer's first entry, not at the name's index.
      ClassBounds(classes, list->summaries(), 1, names.texts.size() - 2,
                  bounds.data() + 1);
      ClassBounds(classes, list->summaries(), 0, 1, bounds.data());
      ClassBounds(classes, list->summaries(), names.texts.size() - 1, 1,
                  bounds.data() + names.texts.size() - 1);
    }
    for (std::size_t i = 0; i < names.texts.size(); ++i) {
      const std::string_view name = Trim(names.texts[i]);
      const int32_t bound =
          classes.Bound(SummaryOf(name.data(), scoring::CutLength(name)));
      // The bound may be too high but never too low: a search passes over names by it, so a bound
      // under the true count could lose a pair that reaches the cutoff.
      ASSERT_GE(bound, SharedCount(trimmed, name))
          << "'" << reference << "' '" << names.texts[i] << "'";
      // The array holds bytes, so a bound over 255 is expected as 255, while the single-name Bound
      // is compared at its full value.
      ASSERT_EQ(sse2[i], std::min(bound, 255)) << i;
      ASSERT_EQ(avx2[i], sse2[i]) << i;
    }
  }
}

TEST(PreparedNamesTest, HoldsTheNamesAsGivenAndTheirCutLengths) {
  const Plain names(VariedNames(5000, 3));
  for (unsigned threads : {1u, 8u}) {
    const auto list = Prepared(names, threads);
    ASSERT_EQ(list->count(), names.texts.size());
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < names.texts.size(); ++i) {
      ASSERT_EQ((*list)[i], names.texts[i]) << i;
      ASSERT_EQ(list->cut_length(i), scoring::CutLength(Trim(names.texts[i])));
      bytes += names.texts[i].size();
    }
    // The list needs about 29 bytes a name beside the text. The 3 to spare, 15000 bytes over 5000
    // names, cover the object itself and the extra entry at the end of the offsets.
    EXPECT_LE(list->MemoryBytes(), bytes + 32 * names.texts.size());
  }
  // A list of no names must be made like any other, even when more threads are asked for than
  // there is work.
  const auto empty = Prepared(Plain({}), 4);
  EXPECT_EQ(empty->count(), 0u);
}

BulkRun Threads(unsigned threads) {
  BulkRun run;
  run.threads = threads;
  return run;
}

const int32_t kCutoffs[] = {INT_MIN, -5, 0, 1, 40, 60, 80, 100, 101};

// Every bulk call on a prepared list gives what it gives on the plain list,
// on every path and thread count: the plain calls are checked against the
// literal score in bulk_test.cc.
TEST_F(PathTest, EveryBulkCallOnAPreparedListIsTheCallOnThePlainList) {
  const Plain names(VariedNames(4000, 4));
  const auto list = Prepared(names, 2);
  for (const std::string& reference :
       {std::string("Ivan Petrov"), std::string("anna"), std::string(""),
        std::string("\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2"),
        std::string(300, 'a'), std::string("aaaaaaaa ivan")}) {
    for (int32_t scan_limit : {255, 4}) {
      const CutoffScorer scorer(reference, scan_limit);
      for (int32_t cutoff : kCutoffs) {
        // Worked out once for each cutoff, on one thread and the plain list, then held against
        // every path and thread count below.
        std::vector<int32_t> expected(names.texts.size());
        ASSERT_EQ(ScoreMany(scorer, names.List(), cutoff, Threads(1),
                            expected.data()),
                  Status::kOk);
        std::vector<std::vector<Match>> best;
        for (std::size_t limit :
             {std::size_t{1}, std::size_t{10}, names.texts.size() + 3}) {
          // No more matches than names can come back, so for the limit of 4003 the buffer has 4000
          // entries.
          std::vector<Match> matches(std::min(limit, names.texts.size()));
          std::size_t found = 0;
          ASSERT_EQ(Extract(scorer, names.List(), cutoff, limit, Threads(1),
                            WriterInto(matches.data()), &found),
                    Status::kOk);
          matches.resize(found);
          best.push_back(matches);
        }
        for (VectorPath path : kPaths) {
          LimitVectorPath(path);
          for (unsigned threads : {1u, 2u, 8u}) {
            // One entry more than there are names: it must still be -1 after the call, and is
            // dropped before the comparison.
            std::vector<int32_t> scores(names.texts.size() + 1, -1);
            ASSERT_EQ(ScoreMany(scorer, *list, cutoff, Threads(threads),
                                scores.data()),
                      Status::kOk);
            ASSERT_EQ(scores.back(), -1);
            scores.pop_back();
            ASSERT_EQ(scores, expected) << "'" << reference << "' cutoff "
                                        << cutoff << " threads " << threads;
            // Steps through best in time with the limits, so this list of limits must stay the
            // same, in the same order, as the one that filled best.
            std::size_t l = 0;
            for (std::size_t limit :
                 {std::size_t{1}, std::size_t{10}, names.texts.size() + 3}) {
              // Each entry starts with score -1, and there is one beyond the most that can be
              // found. The entry just after the last match must keep it, which shows that no more
              // was written than was reported.
              std::vector<Match> matches(
                  std::min(limit, names.texts.size()) + 1, Match{7, -1});
              std::size_t found = 0;
              ASSERT_EQ(Extract(scorer, *list, cutoff, limit, Threads(threads),
                                WriterInto(matches.data()), &found),
                        Status::kOk);
              ASSERT_EQ(found, best[l].size());
              ASSERT_EQ(matches[found].score, -1);
              for (std::size_t k = 0; k < found; ++k) {
                // Compared place by place, so names of equal score must also come in the same
                // order for every thread count.
                ASSERT_EQ(matches[k].index, best[l][k].index)
                    << "'" << reference << "' cutoff " << cutoff << " limit "
                    << limit << " threads " << threads << " match " << k;
                ASSERT_EQ(matches[k].score, best[l][k].score);
              }
              ++l;
            }
          }
        }
      }
    }
  }
}

TEST_F(PathTest, TheMatrixTakesAPreparedListOnEitherSide) {
  const Plain references(VariedNames(17, 5));
  const auto prepared_references = Prepared(references, 1);
  // With 0 names the matrix is empty and only the spare entry remains, which the call must leave
  // alone; 3000 names give 17 x 3000 = 51000 scores.
  for (std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{3000}}) {
    const Plain names(VariedNames(count, 6));
    const auto list = Prepared(names, 8);
    for (int32_t cutoff : {-5, 0, 60, 80, 100, 101}) {
      std::vector<uint8_t> expected(references.texts.size() * count);
      ASSERT_EQ(Matrix(references.List(), names.List(), 255, cutoff, Threads(1),
                       expected.data()),
                Status::kOk);
      for (VectorPath path : kPaths) {
        LimitVectorPath(path);
        for (unsigned threads : {1u, 2u, 8u}) {
          // 1 prepares the names alone, 2 the references alone, 3 both; all must equal the matrix
          // of the two plain lists.
          for (int sides = 1; sides < 4; ++sides) {
            std::vector<uint8_t> scores(expected.size() + 1, 222);
            const Status status =
                sides == 1   ? Matrix(references.List(), *list, 255, cutoff,
                                      Threads(threads), scores.data())
                : sides == 2 ? Matrix(*prepared_references, names.List(), 255,
                                      cutoff, Threads(threads), scores.data())
                             : Matrix(*prepared_references, *list, 255, cutoff,
                                      Threads(threads), scores.data());
            ASSERT_EQ(status, Status::kOk);
            ASSERT_EQ(scores.back(), 222);
            scores.pop_back();
            ASSERT_EQ(scores, expected)
                << count << " names, cutoff " << cutoff << " sides " << sides
                << " threads " << threads;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace namescore::matching
