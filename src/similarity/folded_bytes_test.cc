// The sixteen-bytes-at-a-time fold and the common beginning found with it
// agree with the one-byte fold for every byte value at every place of a
// block, above all at the edges of the two capital ranges.
#include "similarity/folded_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "similarity/similarity.h"
#include "support/literal_similarity.h"
#include "support/shown_bytes.h"

namespace namescore::scoring {
namespace {

using testing_support::ShownBytes;

// Each block holds the bytes start, start+1, ... start+15 (mod 256): over
// all 256 starts, every byte value stands at every position once.
TEST(FoldBlock16Test, FoldsEveryByteAtEveryPositionAsOneByteAtATime) {
  for (int start = 0; start < 256; ++start) {
    char block[16];
    for (int i = 0; i < 16; ++i) block[i] = static_cast<char>(start + i);
    uint64_t folded[2];
    FoldBlock16(block, folded);
    unsigned char bytes[16];
    std::memcpy(bytes, folded, sizeof(bytes));
    for (int i = 0; i < 16; ++i) {
      const unsigned char byte = static_cast<unsigned char>(block[i]);
      EXPECT_EQ(bytes[i], FoldByte(byte))
          << "byte " << int{byte} << " at position " << i;
    }
  }
}

// How many of the first `length` bytes of `a` and `b` are alike, folded one
// byte at a time.
int CommonPrefixOneByteAtATime(const std::string& a, const std::string& b,
                               int length) {
  int i = 0;
  while (i < length && FoldByte(static_cast<unsigned char>(a[i])) ==
                           FoldByte(static_cast<unsigned char>(b[i]))) {
    ++i;
  }
  return i;
}

// Two texts alike after folding (one in capitals where the other is small),
// except at one position: there `a` holds each byte value and `b` the same
// byte, its case partner (bit 0x20 flipped) or its neighbour. The position
// runs over both blocks of 16 and the bytes after them.
TEST(CommonPrefixTest, AgreesWithTheOneByteFoldForEveryByteAtEveryPosition) {
  const std::string small = "abcdefghijklmnopqrstuvwxyz\xE0\xE1\xE2\xFE\xFF!";
  std::string capitals = small;
  for (char& c : capitals) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0) c ^= 0x20;
  }
  ASSERT_EQ(small.size(), 32u);
  const std::string a_base = small + "zz";
  const std::string b_base = capitals + "ZZ";
  const int length = static_cast<int>(a_base.size());
  ASSERT_EQ(CommonPrefix(a_base, b_base, length), length);

  for (int value = 0; value < 256; ++value) {
    const unsigned char byte = static_cast<unsigned char>(value);
    const unsigned char others[] = {byte,
                                    static_cast<unsigned char>(byte ^ 0x20),
                                    static_cast<unsigned char>(byte + 1)};
    for (int position = 0; position < length; ++position) {
      for (const unsigned char other : others) {
        std::string a = a_base;
        std::string b = b_base;
        a[static_cast<std::size_t>(position)] = static_cast<char>(byte);
        b[static_cast<std::size_t>(position)] = static_cast<char>(other);
        for (const int cut : {length, 16, position + 1}) {
          ASSERT_EQ(CommonPrefix(a, b, cut),
                    CommonPrefixOneByteAtATime(a, b, cut))
              << ShownBytes(a) << " / " << ShownBytes(b) << ", first " << cut;
        }
      }
    }
  }
}

// A byte next to a capital range is no capital: reference and name that
// differ in one such byte and its case partner differ in the score too.
TEST(CommonPrefixTest, TheNeighboursOfTheCapitalRangesScoreAsTheyAre) {
  EXPECT_EQ(
      SimilarityScore("abcde[ghijklmnopqrstu", "abcde{ghijklmnopqrstu", 255),
      95);
  const std::vector<std::pair<unsigned char, unsigned char>> pairs = {
      {0x40, 0x60}, {0x41, 0x61}, {0x5A, 0x7A}, {0x5B, 0x7B}, {0xBF, 0x9F},
      {0xC0, 0xE0}, {0xDF, 0xFF}, {0xE0, 0xC0}, {0x60, 0x40}, {0x7B, 0x5B}};
  for (const auto& [first, second] : pairs) {
    for (const int position : {0, 5, 15}) {
      std::string reference = "abcdefghijklmnopqrstu";
      std::string name = reference;
      reference[static_cast<std::size_t>(position)] = static_cast<char>(first);
      name[static_cast<std::size_t>(position)] = static_cast<char>(second);
      EXPECT_EQ(SimilarityScore(reference, name, 255),
                testing_support::LiteralSimilarityScore(reference, name, 255))
          << ShownBytes(reference) << " / " << ShownBytes(name);
    }
  }
}

}  // namespace
}  // namespace namescore::scoring
