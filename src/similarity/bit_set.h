#ifndef NAMESCORE_SIMILARITY_BIT_SET_H_
#define NAMESCORE_SIMILARITY_BIT_SET_H_

// Sets of text positions as fixed arrays of words: where one byte value
// stands in a text of up to 256 bytes. A chunk is found by ANDing the sets
// of its bytes, each moved by its place in the chunk, so that a search costs
// a few shifts and ANDs per word instead of a loop over the text. The word
// type and count are template arguments, so that a short text takes one
// 32-bit word and the loops unroll to straight code.

#include <cstdint>

namespace namescore::scoring {

template <typename Word>
constexpr int kBitsOf = static_cast<int>(8 * sizeof(Word));

// The bits below `bit` of word `w` of a set.
template <typename Word>
constexpr Word BitsBelow(int bit, int w) {
  const int bits = bit - w * kBitsOf<Word>;
  return bits >= kBitsOf<Word> ? static_cast<Word>(~Word{0})
         : bits <= 0           ? Word{0}
                               : static_cast<Word>((Word{1} << bits) - 1);
}

// Sixteen bytes of words that move together: a vector register where the
// machine has them.
template <typename Word>
struct MoveVector;
template <>
struct MoveVector<uint32_t> {
  using Type = uint32_t __attribute__((vector_size(16)));
};
template <>
struct MoveVector<uint64_t> {
  using Type = uint64_t __attribute__((vector_size(16)));
};

// A set of bit positions 0..kWords*kBitsOf<Word>-1; bit b lies in word
// b / kBitsOf<Word>.
template <typename Word, int kWords>
struct BitSet {
  static constexpr int kWordBits = kBitsOf<Word>;
  Word word[kWords];

  // Every word ORed together: zero exactly when the set is empty.
  Word AnyWord() const {
    Word any = word[0];
#pragma GCC unroll 4
    for (int w = 1; w < kWords; ++w) any = static_cast<Word>(any | word[w]);
    return any;
  }

  bool Empty() const { return AnyWord() == 0; }

  // The lowest bit in the set; the set must not be empty.
  int Lowest() const {
    int w = 0;
    while (word[w] == 0) ++w;
    return w * kWordBits + __builtin_ctzll(word[w]);
  }

  // The set with every bit b moved to b+1.
  BitSet Up() const {
    BitSet up;
    up.word[0] = static_cast<Word>(word[0] << 1);
#pragma GCC unroll 4
    for (int w = 1; w < kWords; ++w) {
      up.word[w] =
          static_cast<Word>((word[w] << 1) | (word[w - 1] >> (kWordBits - 1)));
    }
    return up;
  }

  BitSet operator&(const BitSet& other) const {
    BitSet both;
#pragma GCC unroll 4
    for (int w = 0; w < kWords; ++w) {
      both.word[w] = static_cast<Word>(word[w] & other.word[w]);
    }
    return both;
  }

  BitSet& operator|=(const BitSet& other) {
#pragma GCC unroll 4
    for (int w = 0; w < kWords; ++w) {
      word[w] = static_cast<Word>(word[w] | other.word[w]);
    }
    return *this;
  }

  // Word `w` of the set with every bit b+n moved to b; 1 <= n < kWordBits.
  Word DownWord(int w, int n) const {
    Word down = static_cast<Word>(word[w] >> n);
    if (w + 1 < kWords) {
      down = static_cast<Word>(down | (word[w + 1] << (kWordBits - n)));
    }
    return down;
  }
};

// The widest set: a text of up to 256 bytes, with one more zero word so
// that any window of it can be read with two neighbouring words.
struct WideSet {
  static constexpr int kWords = 4;
  uint64_t word[kWords + 1];
};

// The bits of a WideSet from bit `from` on, as one word: the same window of
// many sets, worked out once.
class WordWindow {
 public:
  explicit WordWindow(int from)
      : inside_(from / 64 < WideSet::kWords),
        word_(inside_ ? from / 64 : 0),
        shift_(from % 64) {}

  // Zero beyond the set.
  template <typename Word>
  Word Of(const WideSet& set) const {
    const uint64_t low = set.word[word_] >> shift_;
    // A shift by 64 - shift_, done as two so that it is never by 64.
    const uint64_t high = (set.word[word_ + 1] << (63 - shift_)) << 1;
    return inside_ ? static_cast<Word>(low | high) : Word{0};
  }

 private:
  bool inside_;
  int word_;
  int shift_;
};

}  // namespace namescore::scoring

#endif  // NAMESCORE_SIMILARITY_BIT_SET_H_
