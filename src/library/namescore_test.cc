/*
 * Checks the C interface by comparing two routes to the same answer: one-shot scores against
 * SimilarityScore on trimmed texts, scorer and bulk calls against single scores, and calls on
 * prepared lists against those on plain arrays. The inputs come mostly from GeneratedTexts, which
 * yields the same texts on each run, and pass through arrays of pointers and lengths that borrow
 * from the vector of strings. Memory failure is simulated with one global flag read by a replaced
 * operator new, so a test that raises the flag must lower it again. Output variables are often
 * filled with marker values first, to show whether a call wrote to them.
 */
#include "namescore/namescore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "similarity/similarity.h"
#include "similarity/trim.h"

// Lets a test make the nothrow allocation fail, as exhausted memory does.
static bool fail_nothrow_new = false;

// Replaces the nothrow operator new for the whole program, so it also serves the handle
// allocations of the library linked into it. The ordinary operator new is left alone, so strings,
// vectors and the test framework keep working while the flag is up.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (fail_nothrow_new) return nullptr;
  // The function is noexcept, so an escaping bad_alloc would end the program. It is turned into
  // the null that nothrow callers expect. Since the memory comes from the ordinary operator new,
  // the usual delete fits it.
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

// Passes size() and not a C string length, so NUL bytes inside a text reach the interface.
int32_t Score(const std::string& a, const std::string& b, int32_t limit) {
  return namescore_score(a.data(), a.size(), b.data(), b.size(), limit);
}

// Texts with blanks, control bytes and NUL at their ends and inside, Latin
// and Windows-1251 capitals, some longer than the 255 bytes that count.
std::vector<std::string> GeneratedTexts(std::size_t count) {
  // The bytes sit on both sides of the trimming rule: '\x1F' (31) and the blank (32) are trimmed
  // at the ends, while '!' (33) and '\xA0' (160) stay.
  static const char kBytes[] = {' ', '\t', '\0', '\x1F', '!',    'a',
                                'A', 'b',  'B',  '\xC0', '\xE0', '\xA0'};
  // With a fixed seed the standard defines the exact output of mt19937, and plain % avoids the
  // library distributions, whose results may differ between platforms. So texts[5] is the same
  // text on each run, and a smaller count gives the beginning of a larger set.
  std::mt19937 random(13);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    // About one text in eight gets 250 to 269 bytes, which falls on both sides of 255. The others
    // get 0 to 23 bytes, so empty texts turn up as well.
    std::string text(random() % 8 == 0 ? 250 + random() % 20 : random() % 24,
                     ' ');
    // kBytes is a plain char array with no terminator, so sizeof gives its 12 entries and each of
    // them can be picked.
    for (char& c : text) c = kBytes[random() % sizeof(kBytes)];
    texts.push_back(text);
  }
  return texts;
}

TEST(CInterfaceTest, ScoresTheTrimmedTextsAsTheRunDoes) {
  // The bytes 0-32 go at both ends, nothing else: not NUL inside, not 0xA0.
  EXPECT_EQ(Score(std::string(" \0abcde\t\x1F", 9), "abcde\r\n", 5), 100);
  // The explicit length 6 keeps the NUL and what follows it. An interface that stopped at the NUL
  // would compare with "ab" instead.
  EXPECT_EQ(
      Score("abcde", std::string("ab\0cde", 6), 255),
      namescore::SimilarityScore("abcde", std::string("ab\0cde", 6), 255));
  // The literal is split because a hex escape takes in all hex digits that follow, and a, b, c and
  // d are hex digits.
  EXPECT_EQ(Score("\xA0"
                  "abcd",
                  "abcd", 255),
            namescore::SimilarityScore("\xA0"
                                       "abcd",
                                       "abcd", 255));
  // Both texts trim to nothing, and two empty texts score 0 and not 100, although they are equal.
  EXPECT_EQ(Score("  \t ", "\t", 255), 0);
  // A null pointer is valid when its length is 0, on one side or on both.
  EXPECT_EQ(namescore_score(nullptr, 0, "abc", 3, 10), 0);
  EXPECT_EQ(namescore_score(nullptr, 0, nullptr, 0, 10), 0);

  const std::vector<std::string> texts = GeneratedTexts(300);
  // Compares each text with its neighbour: 300 texts give 299 pairs, each scored at six limits.
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    const std::string& a = texts[i];
    const std::string& b = texts[i + 1];
    // The extreme values and 0 show that the interface hands any scan limit on unchanged, without
    // clamping it in a way that alters the score.
    for (int32_t limit : {INT32_MIN, 0, 3, 10, 255, INT32_MAX}) {
      ASSERT_EQ(Score(a, b, limit),
                namescore::SimilarityScore(namescore::Trim(a),
                                           namescore::Trim(b), limit))
          << i << " " << limit;
    }
  }
}

TEST(CInterfaceTest, AScorerScoresAsTheOneShotCall) {
  const std::vector<std::string> texts = GeneratedTexts(200);
  std::vector<const char*> names;
  std::vector<size_t> lengths;
  for (const std::string& text : texts) {
    names.push_back(text.data());
    lengths.push_back(text.size());
  }
  // Covers two generated references and an empty one, each with a negative, a small and a large
  // scan limit.
  for (const std::string& reference : {texts[3], texts[8], std::string()}) {
    for (int32_t limit : {-5, 4, 255}) {
      // A separate string is needed because it is overwritten after the scorer is made. A scorer
      // that had kept the pointer would then score against a run of 'a' and miss the expected
      // values below.
      std::string copy = reference;
      namescore_scorer* scorer =
          namescore_scorer_new(copy.data(), copy.size(), limit);
      ASSERT_NE(scorer, nullptr);
      copy.assign(copy.size(), 'a');  // the scorer holds its own copy
      // One slot more than there are texts. The last one keeps its -1 unless the call writes past
      // `count`.
      std::vector<int32_t> scores(texts.size() + 1, -1);
      namescore_scorer_score_many(scorer, names.data(), lengths.data(),
                                  texts.size(), scores.data());
      for (std::size_t i = 0; i < texts.size(); ++i) {
        // The one-shot call is the yardstick here. It was itself compared with SimilarityScore in
        // the test above, so both scorer calls are tied to the same result.
        const int32_t expected = Score(reference, texts[i], limit);
        ASSERT_EQ(namescore_scorer_score(scorer, names[i], lengths[i]),
                  expected);
        ASSERT_EQ(scores[i], expected);
      }
      EXPECT_EQ(scores.back(), -1) << "wrote beyond count";
      // A count of 0 must return before any array is read, so null for all three is allowed.
      namescore_scorer_score_many(scorer, nullptr, nullptr, 0, nullptr);
      namescore_scorer_free(scorer);
    }
  }
  namescore_scorer_free(nullptr);
}

TEST(CInterfaceTest, ANewScorerIsNullWhenMemoryIsExhausted) {
  // The flag is up for this one call and comes down before the check, so a failing check cannot
  // leave it raised for later tests.
  fail_nothrow_new = true;
  namescore_scorer* scorer = namescore_scorer_new("abc", 3, 10);
  fail_nothrow_new = false;
  EXPECT_EQ(scorer, nullptr);
}

TEST(CInterfaceTest, VersionIsTheProjectVersion) {
  EXPECT_STREQ(namescore_version(), NAMESCORE_EXPECTED_VERSION);
}

}  // namespace

namespace {

// The bulk calls convert their arguments and results and nothing else: the
// matching itself is tested beside it.
TEST(CInterfaceTest, BulkCallsAgreeWithTheScorer) {
  // Far more names than the calls on two or three threads have workers, so there is work to share
  // out.
  const std::vector<std::string> texts = GeneratedTexts(3000);
  std::vector<const char*> names;
  std::vector<size_t> lengths;
  for (const std::string& text : texts) {
    names.push_back(text.data());
    lengths.push_back(text.size());
  }
  // Has blanks at both ends, mixed case and a byte above 127, so the bulk calls must prepare the
  // reference just as the single calls do.
  const std::string reference = " aAbB\xC0 ";
  namescore_scorer* scorer =
      namescore_scorer_new(reference.data(), reference.size(), 255);
  ASSERT_NE(scorer, nullptr);
  std::vector<int32_t> scores(texts.size());
  // Runs on three threads with no interrupt. The loop below then checks that each score still
  // stands at its own name's index.
  ASSERT_EQ(namescore_scorer_score_many_cutoff(
                scorer, names.data(), lengths.data(), texts.size(), 50, 3,
                nullptr, nullptr, scores.data()),
            NAMESCORE_OK);
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(scores[i],
              namescore_scorer_score_cutoff(scorer, names[i], lengths[i], 50));
  }

  // Four entries for a limit of 4, so the array is exactly as large as the call may fill.
  namescore_match matches[4];
  size_t found = 0;
  ASSERT_EQ(namescore_scorer_extract(scorer, names.data(), lengths.data(),
                                     texts.size(), 0, 4, 2, nullptr, nullptr,
                                     matches, &found),
            NAMESCORE_OK);
  ASSERT_EQ(found, 4u);
  for (size_t m = 0; m < found; ++m) {
    // `index` refers to the caller's array, so the score can be computed again from the name it
    // points to.
    EXPECT_EQ(matches[m].score,
              namescore_scorer_score(scorer, names[matches[m].index],
                                     lengths[matches[m].index]));
  }
  // Matches come best first, so the first may not score below the last.
  EXPECT_GE(matches[0].score, matches[3].score);

  std::vector<uint8_t> matrix(2 * texts.size());
  const char* references[] = {reference.data(), texts[5].data()};
  const size_t reference_lengths[] = {reference.size(), texts[5].size()};
  // Passes 0 as the thread count, which is a valid value, and a cutoff of 0, so the cells hold the
  // plain scores compared below.
  ASSERT_EQ(namescore_cdist(references, reference_lengths, 2, names.data(),
                            lengths.data(), texts.size(), 255, 0, 0, nullptr,
                            nullptr, matrix.data()),
            NAMESCORE_OK);
  for (size_t n = 0; n < texts.size(); ++n) {
    // Row 0 belongs to the first reference and starts at 0. Row 1 starts at texts.size(), so its
    // cell for name 7 is at 3007.
    ASSERT_EQ(matrix[n], Score(reference, texts[n], 255));
    ASSERT_EQ(matrix[texts.size() + n], Score(texts[5], texts[n], 255));
  }
  // With no references and no names there is nothing to read or write, so null arrays and a null
  // result buffer are a success and not an error.
  EXPECT_EQ(namescore_cdist(nullptr, nullptr, 0, nullptr, nullptr, 0, 255, 0, 1,
                            nullptr, nullptr, nullptr),
            NAMESCORE_OK);

  // A cutoff of 0 takes names of score 0 too, in array order; a cutoff of
  // 1 does not.
  namescore_scorer* empty = namescore_scorer_new("", 0, 255);
  ASSERT_NE(empty, nullptr);
  for (int32_t cutoff : {0, 1}) {
    ASSERT_EQ(namescore_scorer_extract(empty, names.data(), lengths.data(),
                                       texts.size(), cutoff, 4, 2, nullptr,
                                       nullptr, matches, &found),
              NAMESCORE_OK);
    // An empty reference scores 0 against every name, so at a cutoff of 0 all 3000 names tie and
    // the first four win, with indexes 0 to 3. At a cutoff of 1 none is left.
    ASSERT_EQ(found, cutoff == 0 ? 4u : 0u);
    for (size_t m = 0; m < found; ++m) EXPECT_EQ(matches[m].index, m);
  }
  namescore_scorer_free(empty);

  // A lambda without captures converts to the plain function pointer that the interface takes.
  // Returning 1 asks the call to stop.
  auto stop = [](void*) { return 1; };
  // Starts from 9 so that the 0 expected after the interrupt must have been written by the call.
  found = 9;
  EXPECT_EQ(namescore_scorer_extract(scorer, names.data(), lengths.data(),
                                     texts.size(), 0, 4, 1, stop, nullptr,
                                     matches, &found),
            NAMESCORE_INTERRUPTED);
  EXPECT_EQ(found, 0u);
  namescore_scorer_free(scorer);
}

// The calls on a prepared list agree with the calls on the plain list and
// pass its codes on; the matching tests every case beside it.
TEST(CInterfaceTest, APreparedListHoldsTheNamesAndServesEveryBulkCall) {
  const std::vector<std::string> texts = GeneratedTexts(3000);
  std::vector<const char*> names;
  std::vector<size_t> lengths;
  for (const std::string& text : texts) {
    names.push_back(text.data());
    lengths.push_back(text.size());
  }
  namescore_names* list = nullptr;
  ASSERT_EQ(namescore_names_new(names.data(), lengths.data(), texts.size(), 0,
                                nullptr, nullptr, &list),
            NAMESCORE_OK);
  ASSERT_EQ(namescore_names_count(list), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    // A length of 99 cannot pass by accident: the generated texts have either fewer than 24 bytes
    // or at least 250.
    size_t length = 99;
    const char* name = namescore_names_get(list, i, &length);
    ASSERT_NE(name, nullptr);
    // Rebuilds the string from pointer and length, so blanks at the ends and NUL bytes must have
    // survived too. The list gives back the names as they came in, not trimmed.
    ASSERT_EQ(std::string(name, length), texts[i]);
  }
  const std::string reference = " aAbB\xC0 ";
  namescore_scorer* scorer =
      namescore_scorer_new(reference.data(), reference.size(), 255);
  ASSERT_NE(scorer, nullptr);
  // The plain call runs on one thread and the prepared one on three, so equal vectors also show
  // that the thread count does not change the scores.
  std::vector<int32_t> plain(texts.size()), prepared(texts.size());
  ASSERT_EQ(namescore_scorer_score_many_cutoff(
                scorer, names.data(), lengths.data(), texts.size(), 40, 1,
                nullptr, nullptr, plain.data()),
            NAMESCORE_OK);
  ASSERT_EQ(namescore_scorer_score_many_names(scorer, list, 40, 3, nullptr,
                                              nullptr, prepared.data()),
            NAMESCORE_OK);
  EXPECT_EQ(prepared, plain);

  namescore_match plain_best[5], prepared_best[5];
  size_t plain_found = 0, prepared_found = 0;
  ASSERT_EQ(namescore_scorer_extract(scorer, names.data(), lengths.data(),
                                     texts.size(), 40, 5, 1, nullptr, nullptr,
                                     plain_best, &plain_found),
            NAMESCORE_OK);
  ASSERT_EQ(
      namescore_scorer_extract_names(scorer, list, 40, 5, 2, nullptr, nullptr,
                                     prepared_best, &prepared_found),
      NAMESCORE_OK);
  // Checked with ASSERT because the loop below reads both arrays up to this count.
  ASSERT_EQ(prepared_found, plain_found);
  for (size_t m = 0; m < plain_found; ++m) {
    // Comparing indexes as well as scores makes sure that names with equal scores are chosen and
    // ordered alike on both routes.
    EXPECT_EQ(prepared_best[m].index, plain_best[m].index);
    EXPECT_EQ(prepared_best[m].score, plain_best[m].score);
  }

  const char* references[] = {reference.data(), texts[5].data()};
  const size_t reference_lengths[] = {reference.size(), texts[5].size()};
  namescore_names* reference_list = nullptr;
  // The references need a prepared list of their own, since namescore_cdist_names takes prepared
  // lists on both sides.
  ASSERT_EQ(namescore_names_new(references, reference_lengths, 2, 1, nullptr,
                                nullptr, &reference_list),
            NAMESCORE_OK);
  std::vector<uint8_t> plain_matrix(2 * texts.size()),
      prepared_matrix(2 * texts.size());
  ASSERT_EQ(namescore_cdist(references, reference_lengths, 2, names.data(),
                            lengths.data(), texts.size(), 255, 40, 1, nullptr,
                            nullptr, plain_matrix.data()),
            NAMESCORE_OK);
  ASSERT_EQ(namescore_cdist_names(reference_list, list, 255, 40, 0, nullptr,
                                  nullptr, prepared_matrix.data()),
            NAMESCORE_OK);
  EXPECT_EQ(prepared_matrix, plain_matrix);

  auto stop = [](void*) { return 1; };
  // The address of `stop` is just a non-null marker and is never followed. It would show if a
  // failed call had overwritten the output, which namescore_names_new must leave alone.
  namescore_names* untouched = reinterpret_cast<namescore_names*>(&stop);
  EXPECT_EQ(namescore_names_new(names.data(), lengths.data(), texts.size(), 2,
                                stop, nullptr, &untouched),
            NAMESCORE_INTERRUPTED);
  EXPECT_EQ(untouched, reinterpret_cast<namescore_names*>(&stop));
  // The handle allocation is the first thing namescore_names_new does, so this reaches its memory
  // error before any name is prepared.
  fail_nothrow_new = true;
  EXPECT_EQ(namescore_names_new(names.data(), lengths.data(), texts.size(), 1,
                                nullptr, nullptr, &untouched),
            NAMESCORE_ERROR_MEMORY);
  fail_nothrow_new = false;
  EXPECT_EQ(untouched, reinterpret_cast<namescore_names*>(&stop));
  // As with the plain call, an interrupt must set the number of matches to 0, here from a marker
  // of 9.
  prepared_found = 9;
  EXPECT_EQ(
      namescore_scorer_extract_names(scorer, list, 40, 5, 1, stop, nullptr,
                                     prepared_best, &prepared_found),
      NAMESCORE_INTERRUPTED);
  EXPECT_EQ(prepared_found, 0u);

  // An empty list is a real handle, not null: it can be counted and searched, and it must be freed
  // like any other.
  namescore_names* empty = nullptr;
  ASSERT_EQ(
      namescore_names_new(nullptr, nullptr, 0, 1, nullptr, nullptr, &empty),
      NAMESCORE_OK);
  EXPECT_EQ(namescore_names_count(empty), 0u);
  EXPECT_EQ(
      namescore_scorer_extract_names(scorer, empty, 0, 5, 1, nullptr, nullptr,
                                     prepared_best, &prepared_found),
      NAMESCORE_OK);
  EXPECT_EQ(prepared_found, 0u);
  // The scorer and the lists do not own one another, so each is freed on its own. Freeing null
  // must do nothing.
  namescore_names_free(empty);
  namescore_names_free(reference_list);
  namescore_names_free(list);
  namescore_names_free(nullptr);
  namescore_scorer_free(scorer);
}

// At the top cutoffs the exact matches are all that is left: a cutoff of
// 100 keeps them, in array order also once the limit is reached, and 101
// keeps none.
TEST(CInterfaceTest, BulkCallsKeepTheExactMatchesAtACutoffOf100) {
  // After trimming and with case ignored, the entries at 1, 3 and 5 equal the reference. Those at
  // the even indexes differ by a letter, a full stop or the word order.
  const std::vector<std::string> texts = {
      "Ivan Petr",  " ivan petro\t", "Petro Ivan", "IVAN PETRO",
      "Ivan Petr.", "Ivan Petro",    "Petro Ivan"};
  std::vector<const char*> names;
  std::vector<size_t> lengths;
  std::vector<int32_t> expected;
  for (const std::string& text : texts) {
    names.push_back(text.data());
    lengths.push_back(text.size());
    expected.push_back(Score("Ivan Petro", text, 255));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    // Guards the table itself: the expectations below rely on the odd indexes, and no others,
    // scoring 100.
    ASSERT_EQ(expected[i] == 100, i % 2 == 1) << i << " " << expected[i];
  }
  const std::string reference = "Ivan Petro";
  namescore_scorer* scorer =
      namescore_scorer_new(reference.data(), reference.size(), 255);
  ASSERT_NE(scorer, nullptr);
  for (unsigned threads : {1u, 2u}) {
    // The three cutoffs lie just below, at and just above the highest score of 100.
    for (int32_t cutoff : {99, 100, 101}) {
      std::vector<size_t> kept;
      for (size_t i = 0; i < texts.size(); ++i) {
        if (cutoff <= 100 && expected[i] >= cutoff) kept.push_back(i);
      }
      // A limit of 2 is smaller than the three exact matches, so it forces a choice among ties: at
      // a cutoff of 100 it must give 1 and 3. The full limit gives 1, 3 and 5.
      for (size_t limit : {size_t{2}, texts.size()}) {
        namescore_match matches[7];
        size_t found = 99;
        ASSERT_EQ(namescore_scorer_extract(scorer, names.data(), lengths.data(),
                                           texts.size(), cutoff, limit, threads,
                                           nullptr, nullptr, matches, &found),
                  NAMESCORE_OK);
        std::vector<size_t> indexes;
        for (size_t m = 0; m < found; ++m) {
          EXPECT_EQ(matches[m].score, expected[matches[m].index]);
          indexes.push_back(matches[m].index);
        }
        std::vector<size_t> best = kept;
        // The sort must be stable: `kept` is in array order, and names with equal scores have to
        // stay that way, since this is the order the interface promises for ties.
        std::stable_sort(best.begin(), best.end(), [&](size_t a, size_t b) {
          return expected[a] > expected[b];
        });
        if (best.size() > limit) best.resize(limit);
        EXPECT_EQ(indexes, best) << "cutoff " << cutoff << " limit " << limit
                                 << " threads " << threads;
      }

      // 222 is above any score, so a cell that the call fails to write cannot match its expected
      // value.
      std::vector<uint8_t> matrix(2 * texts.size(), 222);
      // The second reference is the near match "Ivan Petr", so the two rows have their exact
      // matches at different names.
      const char* references[] = {reference.data(), texts[0].data()};
      const size_t reference_lengths[] = {reference.size(), texts[0].size()};
      ASSERT_EQ(namescore_cdist(references, reference_lengths, 2, names.data(),
                                lengths.data(), texts.size(), 255, cutoff,
                                threads, nullptr, nullptr, matrix.data()),
                NAMESCORE_OK);
      for (size_t n = 0; n < texts.size(); ++n) {
        for (size_t r = 0; r < 2; ++r) {
          const int32_t score = Score(
              std::string(references[r], reference_lengths[r]), texts[n], 255);
          // Row r begins at r * 7, so row 1 with name 3 is cell 10. Cells below the cutoff must
          // hold 0, and at 101 that means the whole matrix.
          EXPECT_EQ(matrix[r * texts.size() + n],
                    cutoff <= 100 && score >= cutoff ? score : 0)
              << "cutoff " << cutoff << " row " << r << " name " << n;
        }
      }
    }
  }
  namescore_scorer_free(scorer);
}

TEST(CInterfaceTest, TheOneCallCutoffIsTheThresholdedScore) {
  const std::vector<std::string> texts = GeneratedTexts(400);
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    const int32_t score = Score(texts[i], texts[i + 1], 255);
    // `score` and `score + 1` test the edge for each pair: with a score of 62 the call must give
    // 62 at a cutoff of 62 and 0 at 63. INT32_MIN lets any score through and 101 lets none.
    for (int32_t cutoff : {INT32_MIN, 0, 30, score, score + 1, 101}) {
      ASSERT_EQ(namescore_score_cutoff(texts[i].data(), texts[i].size(),
                                       texts[i + 1].data(), texts[i + 1].size(),
                                       255, cutoff),
                score >= cutoff ? score : 0);
    }
  }
}

}  // namespace

namespace {

TEST(CInterfaceTest, ThePairCallsHandOutEveryPairOrNone) {
  const std::vector<std::string> texts = GeneratedTexts(300);
  std::vector<const char*> names;
  std::vector<size_t> lengths;
  for (const std::string& text : texts) {
    names.push_back(text.data());
    lengths.push_back(text.size());
  }
  namescore_pairs* pairs = nullptr;
  // Runs the search on two threads, while the check below expects one fixed order, so the threads
  // must not show in the result.
  ASSERT_EQ(namescore_duplicates(names.data(), lengths.data(), names.size(),
                                 255, 40, 2, nullptr, nullptr, &pairs),
            NAMESCORE_OK);
  std::vector<namescore_pair> all;
  // A buffer of three makes the loop call namescore_pairs_take repeatedly, so pairs lost or
  // repeated between two calls would be noticed.
  namescore_pair taken[3];
  // The loop ends when a call hands out 0 pairs, which is the sign that nothing is left.
  while (size_t given = namescore_pairs_take(pairs, taken, 3)) {
    all.insert(all.end(), taken, taken + given);
  }
  EXPECT_EQ(namescore_pairs_left(pairs), 0u);
  namescore_pairs_free(pairs);
  std::size_t expected = 0;
  // Visits the 44,850 pairs of 300 names by first and then second index. This is the order the
  // call must use, so `expected` can walk through `all` in step.
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const int32_t score = namescore_score_cutoff(
          names[i], lengths[i], names[j], lengths[j], 255, 40);
      // At a cutoff of 40 a result of 0 means that the pair fell short, so it must not be among
      // the pairs handed out.
      if (score == 0) continue;
      // Stops the test before `all` is read past its end, in case the call found too few pairs.
      ASSERT_LT(expected, all.size());
      EXPECT_EQ(all[expected].query, i);
      EXPECT_EQ(all[expected].name, j);
      EXPECT_EQ(all[expected].score, score);
      ++expected;
    }
  }
  EXPECT_EQ(all.size(), expected);
  // Without this the test would also pass if neither route found any pair at all.
  EXPECT_GT(expected, 0u);

  fail_nothrow_new = true;
  // Starts from a non-null marker, because the pair calls must set their output to null on
  // failure, unlike namescore_names_new, which leaves it alone.
  pairs = reinterpret_cast<namescore_pairs*>(&expected);
  EXPECT_EQ(namescore_pairs_above(names.data(), lengths.data(), names.size(),
                                  names.data(), lengths.data(), names.size(),
                                  255, 40, 1, nullptr, nullptr, &pairs),
            NAMESCORE_ERROR_MEMORY);
  EXPECT_EQ(pairs, nullptr);
  // Still under the raised flag. The checks in this stretch are EXPECT and not ASSERT, so a
  // failure does not leave the test before the flag is lowered.
  EXPECT_EQ(namescore_best_new(3), nullptr);
  fail_nothrow_new = false;
  namescore_pairs_free(nullptr);
  namescore_best_free(nullptr);
}

// Every pair of `pairs` as (query, name, score), taken out in buffers of
// 7; `pairs` is freed.
std::vector<std::tuple<size_t, size_t, int32_t>> TakeAll(
    namescore_pairs* pairs) {
  std::vector<std::tuple<size_t, size_t, int32_t>> all;
  // Seven is only a buffer size. The results are collected over as many calls as it takes.
  namescore_pair taken[7];
  while (size_t given = namescore_pairs_take(pairs, taken, 7)) {
    for (size_t i = 0; i < given; ++i) {
      // namescore_pair is a plain C struct without operator==. Tuples let two whole results be
      // compared with one EXPECT_EQ, order included.
      all.emplace_back(taken[i].query, taken[i].name, taken[i].score);
    }
  }
  // Frees the handle here, so a caller must not use `pairs` again after TakeAll.
  namescore_pairs_free(pairs);
  return all;
}

// The pair and row calls on prepared lists give what the plain calls give
// on the same names (the matching tests every case beside them), and pass
// the interrupt and a count mismatch on.
TEST(CInterfaceTest, ThePairAndRowCallsOnPreparedListsAgreeWithThePlainOnes) {
  const std::vector<std::string> texts = GeneratedTexts(400);
  std::vector<const char*> names;
  std::vector<size_t> lengths;
  for (const std::string& text : texts) {
    names.push_back(text.data());
    lengths.push_back(text.size());
  }
  // 400 texts give halves of 200, so the two half lists have equal counts, as
  // namescore_cpdist_names requires.
  const size_t half = texts.size() / 2;
  namescore_names* list = nullptr;
  namescore_names* first_half = nullptr;
  namescore_names* second_half = nullptr;
  ASSERT_EQ(namescore_names_new(names.data(), lengths.data(), texts.size(), 2,
                                nullptr, nullptr, &list),
            NAMESCORE_OK);
  ASSERT_EQ(namescore_names_new(names.data(), lengths.data(), half, 1, nullptr,
                                nullptr, &first_half),
            NAMESCORE_OK);
  // The second list starts at text 200 but counts from 0 again, so row i compares texts[i] with
  // texts[200 + i].
  ASSERT_EQ(namescore_names_new(names.data() + half, lengths.data() + half,
                                texts.size() - half, 1, nullptr, nullptr,
                                &second_half),
            NAMESCORE_OK);
  for (const int32_t cutoff : {1, 40, 80, 100}) {
    // Adds the cutoff to any failure message from this round, including those from checks that do
    // not print it.
    SCOPED_TRACE(cutoff);
    namescore_pairs* plain = nullptr;
    namescore_pairs* prepared = nullptr;
    ASSERT_EQ(namescore_pairs_above(names.data(), lengths.data(), half,
                                    names.data(), lengths.data(), texts.size(),
                                    255, cutoff, 1, nullptr, nullptr, &plain),
              NAMESCORE_OK);
    // Uses three threads against one for the plain call, so pairs and order must agree whatever
    // the thread count.
    ASSERT_EQ(namescore_pairs_above_names(first_half, list, 255, cutoff, 3,
                                          nullptr, nullptr, &prepared),
              NAMESCORE_OK);
    const auto expected = TakeAll(plain);
    EXPECT_EQ(TakeAll(prepared), expected);
    // Makes sure that the comparison is not between two nearly empty results. The queries are also
    // among the names, so a query can be paired with itself here.
    if (cutoff == 40) {
      EXPECT_GT(expected.size(), half);
    }

    ASSERT_EQ(namescore_duplicates(names.data(), lengths.data(), texts.size(),
                                   255, cutoff, 1, nullptr, nullptr, &plain),
              NAMESCORE_OK);
    ASSERT_EQ(namescore_duplicates_names(list, 255, cutoff, 2, nullptr, nullptr,
                                         &prepared),
              NAMESCORE_OK);
    // TakeAll frees both handles, so `plain` and `prepared` can be reused in the next round
    // without a leak.
    EXPECT_EQ(TakeAll(prepared), TakeAll(plain));

    // The two buffers start with different values, 0 and 255, so a row left unwritten by the
    // prepared call shows up as a difference.
    std::vector<uint8_t> plain_rows(half), prepared_rows(half, 255);
    ASSERT_EQ(
        namescore_cpdist(names.data(), lengths.data(), names.data() + half,
                         lengths.data() + half, half, 255, cutoff, 1, nullptr,
                         nullptr, plain_rows.data()),
        NAMESCORE_OK);
    ASSERT_EQ(namescore_cpdist_names(first_half, second_half, 255, cutoff, 2,
                                     nullptr, nullptr, prepared_rows.data()),
              NAMESCORE_OK);
    EXPECT_EQ(prepared_rows, plain_rows);
  }

  // Sized for the longer list and filled with 7, so any write made before the count check would be
  // seen.
  std::vector<uint8_t> untouched(texts.size(), 7);
  // 200 names against 400: the mismatch must be refused as a whole, not cut to the shorter list.
  EXPECT_EQ(namescore_cpdist_names(first_half, list, 255, 0, 1, nullptr,
                                   nullptr, untouched.data()),
            NAMESCORE_ERROR_INDEX);
  EXPECT_EQ(untouched, std::vector<uint8_t>(texts.size(), 7));
  auto stop = [](void*) { return 1; };
  // The pointer starts as a non-null marker, so the null expected after the interrupt must come
  // from the call. It is set again before the second search for the same reason.
  namescore_pairs* pairs = reinterpret_cast<namescore_pairs*>(&stop);
  EXPECT_EQ(namescore_duplicates_names(list, 255, 40, 2, stop, nullptr, &pairs),
            NAMESCORE_INTERRUPTED);
  EXPECT_EQ(pairs, nullptr);
  pairs = reinterpret_cast<namescore_pairs*>(&stop);
  // Passes one list as both queries and names, which is allowed since the call only reads them.
  EXPECT_EQ(namescore_pairs_above_names(list, list, 255, 40, 1, stop, nullptr,
                                        &pairs),
            NAMESCORE_INTERRUPTED);
  EXPECT_EQ(pairs, nullptr);
  // The counts match this time, so the call gets past that check and the interrupt decides the
  // result. Only the status is checked, not what the buffer holds.
  EXPECT_EQ(namescore_cpdist_names(first_half, second_half, 255, 0, 1, stop,
                                   nullptr, untouched.data()),
            NAMESCORE_INTERRUPTED);
  namescore_names_free(second_half);
  namescore_names_free(first_half);
  namescore_names_free(list);
}

}  // namespace
