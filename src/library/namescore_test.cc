#include "namescore/namescore.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "similarity/similarity.h"
#include "similarity/trim.h"

// Lets a test make the nothrow allocation fail, as exhausted memory does.
static bool fail_nothrow_new = false;

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (fail_nothrow_new) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

int32_t Score(const std::string& a, const std::string& b, int32_t limit) {
  return namescore_score(a.data(), a.size(), b.data(), b.size(), limit);
}

// Texts with blanks, control bytes and NUL at their ends and inside, Latin
// and Windows-1251 capitals, some longer than the 255 bytes that count.
std::vector<std::string> GeneratedTexts(std::size_t count) {
  static const char kBytes[] = {' ', '\t', '\0', '\x1F', '!',    'a',
                                'A', 'b',  'B',  '\xC0', '\xE0', '\xA0'};
  std::mt19937 random(13);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text(random() % 8 == 0 ? 250 + random() % 20 : random() % 24,
                     ' ');
    for (char& c : text) c = kBytes[random() % sizeof(kBytes)];
    texts.push_back(text);
  }
  return texts;
}

TEST(CInterfaceTest, ScoresTheTrimmedTextsAsTheRunDoes) {
  // The bytes 0-32 go at both ends, nothing else: not NUL inside, not 0xA0.
  EXPECT_EQ(Score(std::string(" \0abcde\t\x1F", 9), "abcde\r\n", 5), 100);
  EXPECT_EQ(
      Score("abcde", std::string("ab\0cde", 6), 255),
      namescore::SimilarityScore("abcde", std::string("ab\0cde", 6), 255));
  EXPECT_EQ(Score("\xA0"
                  "abcd",
                  "abcd", 255),
            namescore::SimilarityScore("\xA0"
                                       "abcd",
                                       "abcd", 255));
  EXPECT_EQ(Score("  \t ", "\t", 255), 0);
  EXPECT_EQ(namescore_score(nullptr, 0, "abc", 3, 10), 0);
  EXPECT_EQ(namescore_score(nullptr, 0, nullptr, 0, 10), 0);

  const std::vector<std::string> texts = GeneratedTexts(300);
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    const std::string& a = texts[i];
    const std::string& b = texts[i + 1];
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
  for (const std::string& reference : {texts[3], texts[8], std::string()}) {
    for (int32_t limit : {-5, 4, 255}) {
      std::string copy = reference;
      namescore_scorer* scorer =
          namescore_scorer_new(copy.data(), copy.size(), limit);
      ASSERT_NE(scorer, nullptr);
      copy.assign(copy.size(), 'a');  // the scorer holds its own copy
      std::vector<int32_t> scores(texts.size() + 1, -1);
      namescore_scorer_score_many(scorer, names.data(), lengths.data(),
                                  texts.size(), scores.data());
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const int32_t expected = Score(reference, texts[i], limit);
        ASSERT_EQ(namescore_scorer_score(scorer, names[i], lengths[i]),
                  expected);
        ASSERT_EQ(scores[i], expected);
      }
      EXPECT_EQ(scores.back(), -1) << "wrote beyond count";
      namescore_scorer_score_many(scorer, nullptr, nullptr, 0, nullptr);
      namescore_scorer_free(scorer);
    }
  }
  namescore_scorer_free(nullptr);
}

TEST(CInterfaceTest, ANewScorerIsNullWhenMemoryIsExhausted) {
  fail_nothrow_new = true;
  namescore_scorer* scorer = namescore_scorer_new("abc", 3, 10);
  fail_nothrow_new = false;
  EXPECT_EQ(scorer, nullptr);
}

TEST(CInterfaceTest, VersionIsTheProjectVersion) {
  EXPECT_STREQ(namescore_version(), NAMESCORE_EXPECTED_VERSION);
}

}  // namespace
