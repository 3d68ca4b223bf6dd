#include "matching/shared_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "similarity/similarity.h"

namespace namescore::matching {
namespace {

// The folded bytes of the first `length` bytes of `text`.
std::vector<unsigned char> Folded(const std::string& text, std::size_t length) {
  std::vector<unsigned char> folded;
  for (std::size_t i = 0; i < std::min(length, text.size()); ++i) {
    folded.push_back(FoldByte(static_cast<unsigned char>(text[i])));
  }
  return folded;
}

// How many of `name`'s elements pair off with one of `reference`'s, each
// element of either side used at most once.
template <typename T>
int MultisetShared(const std::vector<T>& reference,
                   const std::vector<T>& name) {
  std::map<T, int> left;
  for (const T& item : reference) ++left[item];
  int shared = 0;
  for (const T& item : name) {
    auto found = left.find(item);
    if (found != left.end() && found->second > 0) {
      --found->second;
      ++shared;
    }
  }
  return shared;
}

std::vector<std::pair<unsigned char, unsigned char>> PairsOf(
    const std::vector<unsigned char>& bytes) {
  std::vector<std::pair<unsigned char, unsigned char>> pairs;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    pairs.emplace_back(bytes[i], bytes[i + 1]);
  }
  return pairs;
}

// A byte that folds to `folded`: its capital now and then.
char EitherCase(unsigned char folded, std::mt19937& random) {
  const bool has_capital = (folded >= 'a' && folded <= 'z') || folded >= 0xE0;
  const unsigned char byte = has_capital && random() % 2 == 0
                                 ? static_cast<unsigned char>(folded - 32)
                                 : folded;
  return static_cast<char>(byte);
}

// References of 0 to 40 distinct folded bytes, drawn from every byte value
// and written in either case, some beyond the 255 bytes that count; names of
// the reference's bytes and others, up to the 255 bytes a name is cut to.
// Every path of the count (fewer than 16 distinct bytes, fewer than 32, and
// more) against a plain count of the folded bytes, and the pairs where they
// are known.
TEST(SharedBytesTest, CountsAsAPlainCountOfTheFoldedBytes) {
  std::vector<unsigned char> folded_values;
  for (int byte = 0; byte < 256; ++byte) {
    if (FoldByte(static_cast<unsigned char>(byte)) == byte) {
      folded_values.push_back(static_cast<unsigned char>(byte));
    }
  }
  std::mt19937 random(27);
  int pair_references = 0;
  for (int round = 0; round < 40; ++round) {
    for (std::size_t distinct = 0; distinct <= 40; ++distinct) {
      std::shuffle(folded_values.begin(), folded_values.end(), random);
      const std::vector<unsigned char> alphabet(
          folded_values.begin(),
          folded_values.begin() + static_cast<long>(distinct));
      std::string reference;
      for (unsigned char value : alphabet) {
        reference += EitherCase(value, random);
      }
      const std::size_t extra = random() % 4 == 0 ? 300 : random() % 60;
      for (std::size_t i = 0; i < extra && distinct > 0; ++i) {
        reference += EitherCase(alphabet[random() % distinct], random);
      }
      std::shuffle(reference.begin(), reference.end(), random);
      const SharedBytes shared(reference);
      const std::vector<unsigned char> folded_reference =
          Folded(reference, 255);
      pair_references += shared.has_pairs();
      for (int n = 0; n < 20; ++n) {
        const int length =
            random() % 4 == 0 ? 255 : static_cast<int>(random() % 40);
        std::string name;
        for (int i = 0; i < length; ++i) {
          name += distinct > 0 && random() % 3 != 0
                      ? EitherCase(alphabet[random() % distinct], random)
                      : static_cast<char>(random() % 256);
        }
        // The count looks at `length` bytes only, whatever follows them.
        const int counted =
            length == 0 ? 0 : static_cast<int>(random() % (length + 1));
        const std::vector<unsigned char> folded_name =
            Folded(name, static_cast<std::size_t>(counted));
        ASSERT_EQ(shared.Count(name.data(), counted),
                  MultisetShared(folded_reference, folded_name))
            << distinct << " distinct bytes, name of " << counted;
        if (shared.has_pairs()) {
          ASSERT_EQ(
              shared.Pairs(name.data(), counted),
              MultisetShared(PairsOf(folded_reference), PairsOf(folded_name)))
              << distinct << " distinct bytes, name of " << counted;
        }
      }
    }
  }
  EXPECT_GT(pair_references, 0);
}

}  // namespace
}  // namespace namescore::matching
