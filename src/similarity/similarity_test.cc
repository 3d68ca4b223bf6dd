#include "similarity/similarity.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "similarity/folded_bytes.h"
#include "similarity/scorer.h"
#include "support/literal_similarity.h"

namespace namescore {
namespace {

// Cyrillic letters as their Windows-1251 bytes.
const std::string kIvanovUpper = "\xC8\xC2\xC0\xCD\xCE\xC2";  // ИВАНОВ
const std::string kIvanovLower = "\xE8\xE2\xE0\xED\xEE\xE2";  // иванов
const std::string kYolkaUpper = "\xA8\xCB\xCA\xC0";           // ЁЛКА
const std::string kYolkaLower = "\xB8\xEB\xEA\xE0";           // ёлка

// Both forms of the score, the one call and a Scorer made for `first`,
// give the literal scorer's result.
void ExpectLiteralScore(const std::string& first, const std::string& second,
                        int32_t scan_limit) {
  const int32_t literal =
      testing_support::LiteralSimilarityScore(first, second, scan_limit);
  ASSERT_EQ(SimilarityScore(first, second, scan_limit), literal)
      << "first=" << first << " second=" << second << " limit=" << scan_limit;
  ASSERT_EQ(Scorer(first, scan_limit).Score(second), literal)
      << "Scorer: first=" << first << " second=" << second
      << " limit=" << scan_limit;
}

struct ScoreCase {
  std::string first;
  std::string second;
  int32_t scan_limit;
  int32_t score;
};

class SimilarityScoreTest : public testing::TestWithParam<ScoreCase> {};

TEST_P(SimilarityScoreTest, Scores) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(SimilarityScore(c.first, c.second, c.scan_limit), c.score)
      << "first=" << c.first << " second=" << c.second
      << " limit=" << c.scan_limit;
  EXPECT_EQ(Scorer(c.first, c.scan_limit).Score(c.second), c.score)
      << "Scorer: first=" << c.first << " second=" << c.second
      << " limit=" << c.scan_limit;
}

constexpr int32_t kAny = INT_MAX;

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, SimilarityScoreTest,
    testing::Values(ScoreCase{"abcde", "abcde", kAny, 100},
                    ScoreCase{"abcde", "abcde", 5, 100},
                    ScoreCase{"abcd", "abcd", kAny, 80},
                    ScoreCase{"abcdefg", "abcdefg", kAny, 83},
                    ScoreCase{"abcdefg", "abcdefg", 7, 83},
                    ScoreCase{"abcdefghij", "abcdefghij", 3, 56},
                    ScoreCase{"abcdefghij", "abcdefghij", 2, 40},
                    ScoreCase{"abcdefghij", "abcdefghij", 1, 20},
                    ScoreCase{"abcdefghij", "abcdefghij", 0, 0},
                    ScoreCase{"abcdefghij", "abcdefghij", -1, 0},
                    ScoreCase{"abcdefghij", "abcdefghij", INT_MIN, 0},
                    ScoreCase{"Hello", "hello", 5, 100},
                    ScoreCase{kIvanovUpper, kIvanovLower, 10, 87},
                    ScoreCase{kYolkaUpper, kYolkaLower, 10, 45},
                    ScoreCase{"abc", "", 10, 0}, ScoreCase{"", "abc", 10, 0},
                    ScoreCase{"", "", 10, 0}, ScoreCase{"abcde", "xyz", 5, 0},
                    ScoreCase{"abcdefgh", "axxxxxxxxx", kAny, 2},
                    ScoreCase{"abcdefgh", "aqbqcqqqqq", kAny, 8},
                    ScoreCase{"aabb", "abab", kAny, 30},
                    ScoreCase{"abab", "aabb", kAny, 40},
                    ScoreCase{"abaab", "ababa", kAny, 44},
                    ScoreCase{"XYab", "aXYb", kAny, 40},
                    ScoreCase{"abcdefghij", "ghij", 6, 0},
                    ScoreCase{"abcdefghij", "ghij", 7, 20},
                    ScoreCase{"abcdefghij", "ghij", 10, 80},
                    ScoreCase{"xxxxxabcde", "abcde", 5, 0},
                    ScoreCase{"xxxxxabcde", "abcde", 10, 100},
                    ScoreCase{"abcdefghij", "fghijabcde", 5, 100},
                    ScoreCase{"aaab", "ab", kAny, 40},
                    ScoreCase{"aaab", "ab", 4, 40},
                    // Blanks, tabs and NUL are ordinary characters.
                    ScoreCase{std::string("a b\t\0c", 6),
                              std::string("a b\t\0c", 6), kAny, 87},
                    ScoreCase{std::string("\0\0", 2), "  ", kAny, 0},
                    ScoreCase{"a\tb", "a b", kAny, 13}));

TEST(SimilarityScoreTest, IdenticalTextsOfLengthOneToTen) {
  const int32_t expected[] = {20, 40, 60, 80, 100, 87, 83, 85, 91, 100};
  const std::string letters = "abcdefghij";
  for (std::size_t length = 1; length <= 10; ++length) {
    const std::string text = letters.substr(0, length);
    EXPECT_EQ(SimilarityScore(text, text, static_cast<int32_t>(length)),
              expected[length - 1])
        << length;
    EXPECT_EQ(SimilarityScore(text, text, kAny), expected[length - 1]);
  }
}

TEST(SimilarityScoreTest, OnlyTheFirst255CharactersCount) {
  std::string first;
  for (int i = 0; i < 255; ++i) first += static_cast<char>('a' + i % 26);
  std::string second = first;
  first += 'X';
  second += 'Y';
  EXPECT_EQ(SimilarityScore(first, second, 255), 100);
  EXPECT_EQ(SimilarityScore(first, second, kAny), 100);
  EXPECT_EQ(Scorer(first, 255).Score(second), 100);
  EXPECT_EQ(Scorer(second + "Z", kAny).Score(first), 100);
}

TEST(SimilarityScoreTest, LongerTextIsScannedBeforeTheCut) {
  const std::string first = std::string(10, 'b') + std::string(246, 'a');
  const std::string second(300, 'a');
  EXPECT_EQ(SimilarityScore(first, second, 10), 96);
  EXPECT_EQ(Scorer(first, 10).Score(second), 96);
  // The other way round the reference is the longer text and is scanned.
  EXPECT_EQ(Scorer(second, 10).Score(first),
            testing_support::LiteralSimilarityScore(second, first, 10));
}

TEST(SimilarityScoreTest, LargestScanLimitActsAsTheScannedLength) {
  const std::string first = "Peter Smith";
  const std::string second = "Petra Smyth";
  EXPECT_EQ(SimilarityScore(first, second, INT_MAX),
            SimilarityScore(first, second, 11));
}

TEST(FoldCaseTest, FoldsOnlyLatinAndCyrillicCapitals) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const unsigned char folded =
        static_cast<unsigned char>(FoldCase(std::string(1, c))[0]);
    const bool capital =
        (byte >= 0x41 && byte <= 0x5A) || (byte >= 0xC0 && byte <= 0xDF);
    EXPECT_EQ(folded, capital ? byte + 0x20 : byte) << byte;
  }
  EXPECT_EQ(FoldCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

// The score divides by the base length without a division: every total
// weight a score can reach, over every base length, rounds as the plain
// quotient and remainder say.
TEST(RoundedScoreTest, RoundsHalvesToEvenForEveryWeightAndBase) {
  for (int32_t base = 1; base <= 255; ++base) {
    for (int32_t weight = 0; weight <= 5 * base; ++weight) {
      const int32_t quotient = 20 * weight / base;
      const int32_t twice_remainder = 2 * (20 * weight % base);
      const int32_t expected =
          quotient + (twice_remainder > base ||
                      (twice_remainder == base && quotient % 2 == 1));
      ASSERT_EQ(scoring::RoundedScore(weight, base), expected)
          << "weight=" << weight << " base=" << base;
    }
  }
}

TEST(MinIntTest, TakesTheSmaller) {
  EXPECT_EQ(MinInt(3, 5), 3);
  EXPECT_EQ(MinInt(5, 3), 3);
  EXPECT_EQ(MinInt(INT_MIN, INT_MAX), INT_MIN);
}

// Random texts over a small alphabet, so that chunks match often, compared
// with the step-by-step reference.
TEST(SimilarityScoreTest, AgreesWithTheLiteralSteps) {
  std::mt19937 random(20261222);
  const std::string alphabet = "abAB \xC0\xE0\xA8\xB8";
  auto text = [&](std::size_t max_length) {
    std::string t(random() % (max_length + 1), ' ');
    for (char& c : t) c = alphabet[random() % alphabet.size()];
    return t;
  };
  const int32_t limits[] = {INT_MIN, -1, 0,  1,   2,   3,   4,      5,
                            6,       7,  10, 254, 255, 256, INT_MAX};
  for (int i = 0; i < 20000; ++i) {
    const std::size_t max_length = i % 10 == 0 ? 300 : 12;
    const std::string first = text(max_length);
    const std::string second = text(max_length);
    const int32_t limit =
        limits[random() % (sizeof(limits) / sizeof(limits[0]))];
    ASSERT_NO_FATAL_FAILURE(ExpectLiteralScore(first, second, limit));
  }
}

// Texts that begin alike, up to and across every length at which the
// scorer compares beginnings (blocks of 16, chunks of five, the cut), in
// either case, with tails that differ, repeat the beginning or are empty,
// and scan limits on both sides of five, compared with the step-by-step
// reference.
TEST(SimilarityScoreTest, AgreesWithTheLiteralStepsOnCommonBeginnings) {
  const std::string source =
      "alexander petrovich ivanov \xC8\xE2\xE0\xED\xEE\xE2 Ivanov-Smirnov";
  auto repeated = [&](std::size_t length) {
    std::string t;
    while (t.size() < length) t += source;
    return t.substr(0, length);
  };
  auto upper = [](std::string t) {
    for (char& c : t) {
      const unsigned char byte = static_cast<unsigned char>(c);
      if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0) {
        c = static_cast<char>(byte - 0x20);
      }
    }
    return t;
  };
  // Every length up to 40 puts the first difference at every byte of a
  // block of 16.
  std::vector<std::size_t> common_lengths = {63, 64, 65, 100, 254, 255, 256};
  for (std::size_t length = 0; length <= 40; ++length) {
    common_lengths.push_back(length);
  }
  const std::string tails[] = {
      "", "q", "xyzzy", "alexa", "petrovich alex", std::string(38, 'z')};
  const int32_t limits[] = {1, 4, 5, 6, 9, 10, 11, 16, 255, INT_MAX};
  for (std::size_t length : common_lengths) {
    const std::string common = repeated(length);
    for (const std::string& first_tail : tails) {
      for (const std::string& second_tail : tails) {
        for (bool second_upper : {false, true}) {
          const std::string first = common + first_tail;
          const std::string second =
              (second_upper ? upper(common) : common) + second_tail;
          for (int32_t limit : limits) {
            ASSERT_NO_FATAL_FAILURE(ExpectLiteralScore(first, second, limit));
          }
        }
      }
    }
  }
}

// The scorer holds the searched text in sets of 16, 32, 64, 128 or 256
// bits, depending on its length, and treats removals at either end and in
// the middle differently. Texts that straddle each of those sizes, near
// copies of each other (long runs match, removals land at the front) and
// random ones over small alphabets (many short matches), all compared with
// the step-by-step reference.
TEST(SimilarityScoreTest, AgreesWithTheLiteralStepsAtEverySetSize) {
  std::mt19937 random(77);
  std::string every_byte(256, '\0');
  for (int byte = 0; byte < 256; ++byte) {
    every_byte[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
  }
  // Small alphabets for many matches; every byte value for texts with more
  // distinct bytes than a short text has positions.
  const std::string alphabets[] = {"ab", "abAB \xC0\xE0\xA8\xB8", "abcdefghij",
                                   std::string("a\0zZ\xFF\x7F", 6), every_byte};
  const std::size_t lengths[] = {1,  5,   15,  16,  17,  31,  32,  33,  63, 64,
                                 65, 127, 128, 129, 200, 254, 255, 256, 300};
  const int32_t limits[] = {1, 4, 5, 10, 33, 65, 129, 255, INT_MAX};
  auto random_text = [&](const std::string& alphabet, std::size_t length) {
    std::string t(length, ' ');
    for (char& c : t) c = alphabet[random() % alphabet.size()];
    return t;
  };
  // A copy with a few bytes changed, dropped or doubled, and case flipped.
  auto near_copy = [&](std::string t) {
    for (int edits = static_cast<int>(random() % 4); edits > 0 && !t.empty();
         --edits) {
      const std::size_t at = random() % t.size();
      switch (random() % 4) {
        case 0:
          t[at] = static_cast<char>(t[at] ^ 0x20);
          break;
        case 1:
          t.erase(at, 1);
          break;
        case 2:
          t.insert(at, 1, t[at]);
          break;
        default:
          t[at] = 'q';
          break;
      }
    }
    return t;
  };
  for (const std::string& alphabet : alphabets) {
    for (std::size_t first_length : lengths) {
      for (std::size_t second_length : lengths) {
        for (int round = 0; round < 3; ++round) {
          const std::string first = random_text(alphabet, first_length);
          const std::string second =
              round == 0 ? near_copy(first).substr(0, second_length)
                         : random_text(alphabet, second_length);
          const int32_t limit =
              limits[random() % (sizeof(limits) / sizeof(limits[0]))];
          ASSERT_NO_FATAL_FAILURE(ExpectLiteralScore(first, second, limit));
        }
      }
    }
  }
}

// A Scorer keeps nothing of one name for the next: one Scorer per
// reference scores a whole list of names of both roles, short and long, in
// an order that moves between them, as the literal scorer does.
TEST(ScorerTest, ScoresNameAfterNameAsTheLiteralSteps) {
  std::mt19937 random(1251);
  const std::string alphabet = "aAbBcC \xC0\xE0\xA8\xB8\0";
  auto text = [&](std::size_t length) {
    std::string t(length, ' ');
    for (char& c : t) c = alphabet[random() % alphabet.size()];
    return t;
  };
  const std::size_t lengths[] = {0, 1, 4, 5, 20, 33, 70, 140, 255, 256, 300};
  for (std::size_t reference_length : lengths) {
    const std::string reference = text(reference_length);
    for (int32_t limit : {INT_MIN, 1, 4, 10, 255, INT_MAX}) {
      const Scorer scorer(reference, limit);
      for (int i = 0; i < 200; ++i) {
        const std::string name = text(lengths[random() % std::size(lengths)]);
        ASSERT_EQ(scorer.Score(name), testing_support::LiteralSimilarityScore(
                                          reference, name, limit))
            << "reference=" << reference << " name=" << name
            << " limit=" << limit;
      }
    }
  }
}

}  // namespace
}  // namespace namescore
