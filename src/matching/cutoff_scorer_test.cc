#include "matching/cutoff_scorer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "matching/score_bound.h"
#include "similarity/trim.h"
#include "support/literal_similarity.h"

namespace namescore::matching {
namespace {

using testing_support::LiteralSimilarityScore;

struct Pair {
  std::string first;
  std::string second;
  int32_t scan_limit;
};

// The score's edge cases: roles, folding, the cut, small and extreme scan
// limits, rounding of halves, and texts that trimming changes.
std::vector<Pair> EdgeCases() {
  const std::string a255(255, 'a');
  return {
      {"abcde", "abcde", INT_MAX},
      {"abcd", "abcd", INT_MAX},
      {"abcdefg", "abcdefg", 7},
      {"abcdefghij", "abcdefghij", 3},
      {"abcdefghij", "abcdefghij", 2},
      {"abcdefghij", "abcdefghij", 1},
      {"abcdefghij", "abcdefghij", 0},
      {"abcdefghij", "abcdefghij", INT_MIN},
      {"Hello", "hello", 5},
      {"\xC8\xC2\xC0\xCD\xCE\xC2", "\xE8\xE2\xE0\xED\xEE\xE2", 10},
      {"\xA8\xCB\xCA\xC0", "\xB8\xEB\xEA\xE0", 10},
      {"abc", "", 10},
      {"", "abc", 10},
      {"", "", 10},
      {"abcde", "xyz", 5},
      {"abcdefgh", "axxxxxxxxx", INT_MAX},
      {"abcdefgh", "aqbqcqqqqq", INT_MAX},
      {"aabb", "abab", INT_MAX},
      {"abab", "aabb", INT_MAX},
      {"abaab", "ababa", INT_MAX},
      {"XYab", "aXYb", INT_MAX},
      {"abcdefghij", "ghij", 6},
      {"abcdefghij", "ghij", 7},
      {"abcdefghij", "ghij", 10},
      {"xxxxxabcde", "abcde", 5},
      {"xxxxxabcde", "abcde", 10},
      {"abcdefghij", "fghijabcde", 5},
      {"aaab", "ab", INT_MAX},
      {"a", "a", 1},
      {"ab", "ba", 4},
      {a255 + "b", a255 + "c", 255},
      {std::string(10, 'b') + std::string(246, 'a'), std::string(300, 'a'), 10},
      {std::string(300, 'z') + "abc", std::string(300, 'z'), 255},
      {std::string("a\0b", 3), std::string("b\0a", 3), 255},
      {" \tabc\x1F", "abc  ", 255},
      // A chunk of the longest length over a pair that a removal made in
      // the searched text: aab matches inside aaabba, whose a and ba close
      // up into aba, which the rest of the scanned text matches whole.
      {"aababa", "aaabba", 3},
      {"  ", "\x01", 255},
  };
}

// Texts over a few bytes, so that pairs share much and removals join bytes
// into new neighbours, of any length up to and beyond the cut, with bytes
// that trimming takes at the ends.
std::string RandomText(std::mt19937& random, std::string_view alphabet) {
  const std::size_t length =
      random() % 10 == 0 ? 240 + random() % 30 : random() % 16;
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

std::vector<Pair> RandomPairs(std::size_t count) {
  std::mt19937 random(20);
  static const int32_t kLimits[] = {1, 2, 3, 4, 5, 7, 12, 255, INT_MAX};
  static const std::string_view kAlphabets[] = {"ab", "abc",
                                                "abA c\xC0\xE0"
                                                "d"};
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view alphabet = kAlphabets[random() % 3];
    pairs.push_back({RandomText(random, alphabet), RandomText(random, alphabet),
                     kLimits[random() % (sizeof(kLimits) / sizeof(int32_t))]});
  }
  return pairs;
}

// The bound is at least the score, and every cutoff gives the thresholded
// score, through a scorer and through the one-call form.
void CheckPair(const Pair& pair) {
  const std::string trimmed_first(Trim(pair.first));
  const std::string trimmed_second(Trim(pair.second));
  const int32_t score =
      LiteralSimilarityScore(trimmed_first, trimmed_second, pair.scan_limit);
  const CutoffScorer scorer(pair.first, pair.scan_limit);
  ASSERT_EQ(scorer.Score(pair.second), score);
  ASSERT_GE(scorer.Bound(trimmed_second), score)
      << "'" << pair.first << "' '" << pair.second << "' " << pair.scan_limit;
  for (int32_t cutoff :
       {INT_MIN, -5, 0, 1, score - 1, score, score + 1, 100, 101, INT_MAX}) {
    const int32_t expected = score >= cutoff ? score : 0;
    ASSERT_EQ(scorer.ScoreCutoff(pair.second, cutoff), expected)
        << "'" << pair.first << "' '" << pair.second << "' " << pair.scan_limit
        << " cutoff " << cutoff;
    ASSERT_EQ(ScoreCutoff(pair.first, pair.second, pair.scan_limit, cutoff),
              expected)
        << "one call: '" << pair.first << "' '" << pair.second << "' "
        << pair.scan_limit << " cutoff " << cutoff;
  }
}

TEST(CutoffScorerTest, BoundsAndCutsTheEdgeCases) {
  for (const Pair& pair : EdgeCases()) {
    CheckPair(pair);
    CheckPair({pair.second, pair.first, pair.scan_limit});
  }
}

TEST(CutoffScorerTest, BoundsAndCutsRandomPairs) {
  for (const Pair& pair : RandomPairs(50000)) CheckPair(pair);
}

TEST(CutoffScorerTest, TheBoundIsReachedByWholeChunksAndIsZeroWithoutAPass) {
  // Identical texts of five bytes a chunk: every shared byte is matched in
  // the longest chunk, so the bound is reached.
  const CutoffScorer scorer("abcdeabcde", 255);
  EXPECT_EQ(scorer.Bound("abcdeabcde"), 100);
  // Nothing in common, and a scan limit that runs no pass.
  EXPECT_EQ(scorer.Bound("xyz"), 0);
  EXPECT_EQ(CutoffScorer("abc", 0).Bound("abc"), 0);
}

TEST(ScoreBoundTest, WeightBoundTakesWholeChunksFirst) {
  struct Case {
    int32_t shared;
    int32_t longest;
    int32_t weight;
  };
  for (const Case& c :
       {Case{0, 5, 0}, Case{4, 5, 16}, Case{5, 5, 25}, Case{7, 5, 29},
        Case{255, 5, 1275}, Case{7, 3, 19}, Case{9, 1, 9}, Case{2, 2, 4}}) {
    EXPECT_EQ(WeightBound(c.shared, c.longest), c.weight)
        << c.shared << " " << c.longest;
  }
}

// The largest weight of chunk counts n_1 .. n_L that (1) and (2) of
// score_bound.h allow, by trying every count.
int32_t WeightBoundByTrying(int32_t shared, int32_t pairs, int32_t longest) {
  int32_t best = 0;
  std::vector<int32_t> counts(static_cast<std::size_t>(longest) + 1, 0);
  std::function<void(int32_t, int32_t)> fill = [&](int32_t length,
                                                   int32_t bytes) {
    if (length == 0) {
      int32_t chunks = 0;
      int32_t weight = 0;
      for (int32_t l = 1; l <= longest; ++l) {
        chunks += counts[static_cast<std::size_t>(l)];
        weight += counts[static_cast<std::size_t>(l)] * l * l;
      }
      const int32_t n = counts[static_cast<std::size_t>(longest)];
      if (chunks > 0 && bytes - chunks > pairs + 2 * (chunks - 1)) return;
      if (longest >= 2 && n > 0 && n * (longest - 2) + 1 > pairs) return;
      best = std::max(best, weight);
      return;
    }
    for (int32_t n = 0; bytes + n * length <= shared; ++n) {
      counts[static_cast<std::size_t>(length)] = n;
      fill(length - 1, bytes + n * length);
    }
    counts[static_cast<std::size_t>(length)] = 0;
  };
  fill(longest, 0);
  return best;
}

TEST(ScoreBoundTest, WeightBoundWithPairsIsTheLargestAllowedWeight) {
  for (int32_t longest = 1; longest <= 5; ++longest) {
    for (int32_t shared = 0; shared <= 16; ++shared) {
      for (int32_t pairs = 0; pairs < std::max(shared, 1); ++pairs) {
        ASSERT_EQ(WeightBoundWithPairs(shared, pairs, longest),
                  WeightBoundByTrying(shared, pairs, longest))
            << shared << " bytes, " << pairs << " pairs, chunks up to "
            << longest;
      }
    }
  }
}

}  // namespace
}  // namespace namescore::matching
