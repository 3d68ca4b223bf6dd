#include "similarity/similarity.h"

#include <cstring>
#include <utility>

// SimilarityScore takes the steps of the score one by one: pass by pass,
// scan position by scan position, the leftmost occurrence, removal with
// closing up. What makes it fast: a common beginning of both texts is taken
// in one comparison; the two texts are held as bit sets (Texts), so that a
// chunk is found with a few shifts and ANDs; a pass without any match tells
// which shorter passes cannot match either (Pass); and the last pass only
// counts bytes (FinalPass).

namespace namescore {
namespace {

constexpr int kMaxTextLength = 255;
constexpr int32_t kMaxChunkLength = 5;

// The scanned text closes up in blocks of this many bytes (MoveBlock).
constexpr int kMoveBlock = 64;

int CutLength(std::string_view text) {
  return text.size() < static_cast<std::size_t>(kMaxTextLength)
             ? static_cast<int>(text.size())
             : kMaxTextLength;
}

// Enough zero bytes for every set that a text with one word per set uses.
constexpr unsigned char kZeros[(64 + 2) * 8] = {};

// FoldByte for every byte value.
struct FoldTable {
  unsigned char folded[256];
  constexpr FoldTable() : folded() {
    for (int c = 0; c < 256; ++c) {
      folded[c] = FoldByte(static_cast<unsigned char>(c));
    }
  }
};
constexpr FoldTable kFold;

// Byte `i` of `text`, and the same folded.
unsigned char ByteAt(std::string_view text, int i) {
  return static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
}
unsigned char FoldedAt(std::string_view text, int i) {
  return kFold.folded[ByteAt(text, i)];
}

// Sixteen bytes, moved at once where the machine has vector registers.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Moves 64 bytes down to `to`, which may overlap them.
void MoveBlock(unsigned char* to, const unsigned char* from) {
  Bytes16 a, b, c, d;
  std::memcpy(&a, from, 16);
  std::memcpy(&b, from + 16, 16);
  std::memcpy(&c, from + 32, 16);
  std::memcpy(&d, from + 48, 16);
  std::memcpy(to, &a, 16);
  std::memcpy(to + 16, &b, 16);
  std::memcpy(to + 32, &c, 16);
  std::memcpy(to + 48, &d, 16);
}

// FoldByte on the 16 bytes at `bytes`, into `folded` in the same order.
void FoldBlock16(const char* bytes, uint64_t (&folded)[2]) {
  using Mask16 = signed char __attribute__((vector_size(16)));
  Bytes16 block;
  std::memcpy(&block, bytes, sizeof(block));
  const Mask16 capital = ((block - 0x41) < 26) | ((block - 0xC0) < 32);
  block += reinterpret_cast<const Bytes16&>(capital) & 0x20;
  std::memcpy(folded, &block, sizeof(block));
}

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

  bool Empty() const {
    Word any = word[0];
#pragma GCC unroll 4
    for (int w = 1; w < kWords; ++w) any |= word[w];
    return any == 0;
  }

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

// Both texts of one score, folded and cut, held so that each step is cheap.
// Every distinct byte of the searched text has a number from 1 on, its slot;
// slot 0 stands for the bytes it lacks. With one word per set, the slot is
// one more than the byte's last position, so slots are not consecutive.
// - The searched text is, for every slot, the set of its positions, so that
//   a chunk is found with a few shifts and ANDs. With more than one word per
//   set, the byte at position q is bit q + offset_, a removal at the front
//   only moves offset_, and the bits below offset_ are ignored.
// - The scanned text is the sequence of its bytes' slots.
// A removal closes up both texts: the sets shift their higher bits down, and
// the scanned text moves its tail in whole blocks. With more than one word
// per set, a removal at the front of the scanned text only moves its start.
template <typename Word, int kWords>
class Texts {
  using Set = BitSet<Word, kWords>;
  static constexpr int kWordBits = Set::kWordBits;

 public:
  // `searched_length` is at most kWords * kWordBits.
  Texts(std::string_view scanned, int scanned_length, std::string_view searched,
        int searched_length)
      : scanned_length_(scanned_length) {
    const Bytes16 zero{};
#pragma GCC unroll 16
    for (int i = 0; i < 256; i += 16) std::memcpy(slot_of_ + i, &zero, 16);
    if constexpr (kWords == 1) {
      static_assert(sizeof(kZeros) >= kSetsInUse * sizeof(Set));
      std::memcpy(sets_, kZeros, kSetsInUse * sizeof(Set));
    } else {
      sets_[0] = Set{};
    }
    if constexpr (kWords == 1) {
      // Without a chain through memory from one byte to the next: the slot
      // of a byte is one more than the position of its last occurrence, so
      // slots are numbered first, then every position joins its slot's set.
      for (int q = 0; q < searched_length; ++q) {
        slot_of_[FoldedAt(searched, q)] = static_cast<unsigned char>(q + 1);
      }
      Word bit = 1;
      for (int q = 0; q < searched_length; ++q) {
        Word& word = sets_[slot_of_[FoldedAt(searched, q)]].word[0];
        word = static_cast<Word>(word | bit);
        bit = static_cast<Word>(bit << 1);
      }
      slots_ = searched_length;
    } else {
      int slots = 0;
      Word bit = 1;
      for (int q = 0; q < searched_length; ++q) {
        const unsigned char byte = FoldedAt(searched, q);
        const unsigned char known = slot_of_[byte];
        const bool first = known == 0;
        slots += first;
        const unsigned char slot =
            first ? static_cast<unsigned char>(slots) : known;
        if (first) sets_[slot] = Set{};
        slot_of_[byte] = slot;
        Word& word = sets_[slot].word[q / kWordBits];
        word = static_cast<Word>(word | bit);
        bit = static_cast<Word>(bit << 1);
        if (bit == 0) bit = 1;
      }
      slots_ = slots;
    }
    // A capital has the slot of its small letter, so that the scanned text
    // is turned into slots without folding it first.
    constexpr int kLatinCapitals = 0x41;
    constexpr int kCyrillicCapitals = 0xC0;
    std::memcpy(slot_of_ + kLatinCapitals, slot_of_ + kLatinCapitals + 0x20,
                26);
    std::memcpy(slot_of_ + kCyrillicCapitals,
                slot_of_ + kCyrillicCapitals + 0x20, 32);
    for (int i = 0; i < scanned_length; ++i) {
      scanned_[i] = slot_of_[ByteAt(scanned, i)];
    }
  }

  int scanned_length() const { return scanned_length_; }
  int offset() const { return kWords == 1 ? 0 : offset_; }

  // Where, plus offset(), the byte at `pos` of the scanned text stands in
  // the searched text.
  Set PositionsOf(int pos) const {
    const Set& set = sets_[Scanned()[pos]];
    if constexpr (kWords == 1) return set;
    return set & live_;
  }

  // Takes one byte of `slot` out of the searched text for good, wherever it
  // stands; false if the searched text holds none. Positions are no longer
  // kept up to date: only the last pass may use it.
  bool TakeAny(unsigned char slot) {
    Set& set = sets_[slot];
    if constexpr (kWords == 1) {
      const Word word = set.word[0];
      set.word[0] = static_cast<Word>(word & (word - 1));
      return word != 0;
    }
    set = set & live_;
    // The set less its lowest bit: x & (x - 1), borrowing across words.
    Word any = 0;
    Word borrow = 1;
#pragma GCC unroll 4
    for (int w = 0; w < kWords; ++w) {
      const Word word = set.word[w];
      any = static_cast<Word>(any | word);
      set.word[w] = static_cast<Word>(word & (word - borrow));
      borrow = static_cast<Word>(borrow & (word == 0));
    }
    return any != 0;
  }

  // The slots of the scanned text.
  const unsigned char* Scanned() const {
    return kWords == 1 ? scanned_ : scanned_ + scanned_start_;
  }

  // Where, plus offset(), the kChunk-byte chunk of the scanned text at
  // `pos` starts in the searched text.
  template <int kChunk>
  Set Find(int pos) const {
    Set starts;
#pragma GCC unroll 4
    for (int w = 0; w < kWords; ++w) {
      starts.word[w] = StartsWord(Scanned() + pos, w,
                                  std::make_index_sequence<kChunk - 1>());
    }
    return starts;
  }

  // Removes `count` bytes at `scanned_pos` from the scanned text and at
  // `searched_pos` from the searched text; the bytes behind close up.
  void Remove(int scanned_pos, int searched_pos, int count) {
    unsigned char* const text = scanned_ + (kWords == 1 ? 0 : scanned_start_);
    if (kWords > 1 && scanned_pos == 0) {
      scanned_start_ += count;
    } else if (scanned_length_ <= kMoveBlock) {
      // The usual case, without a loop: the tail fits one block.
      MoveBlock(text + scanned_pos, text + scanned_pos + count);
    } else {
      for (int to = scanned_pos, from = scanned_pos + count;
           from < scanned_length_; to += kMoveBlock, from += kMoveBlock) {
        MoveBlock(text + to, text + from);
      }
    }
    scanned_length_ -= count;

    if (kWords > 1 && searched_pos == 0) {
      offset_ += count;
#pragma GCC unroll 4
      for (int w = 0; w < kWords; ++w) {
        live_.word[w] = static_cast<Word>(~BitsBelow<Word>(offset_, w));
      }
      return;
    }
    if constexpr (kWords == 1) {
      // Several sets at a time; the sets after the last slot are empty.
      using Sets = typename MoveVector<Word>::Type;
      const Word keep = static_cast<Word>((Word{1} << searched_pos) - 1);
      const Word move = static_cast<Word>(~keep);
      auto close_up = [&](int slot) {
        Sets sets;
        std::memcpy(&sets, &sets_[slot], sizeof(sets));
        sets = (sets & keep) | ((sets >> count) & move);
        std::memcpy(&sets_[slot], &sets, sizeof(sets));
      };
      if constexpr (sizeof(Word) == 4) {
        // All of them, without a loop to leave: cheaper than a wrongly
        // foreseen loop end.
#pragma GCC unroll 16
        for (int slot = 0; slot < kSetsInUse; slot += kSlotsPerMove) {
          close_up(slot);
        }
      } else {
        for (int slot = 1; slot <= slots_; slot += kSlotsPerMove) {
          close_up(slot);
        }
      }
      return;
    }
    const int bit = searched_pos + offset_;
    for (int w = bit / kWordBits; w < kWords; ++w) {
      const Word keep = BitsBelow<Word>(bit, w);
      for (int slot = 1; slot <= slots_; ++slot) {
        Set& set = sets_[slot];
        set.word[w] = static_cast<Word>((set.word[w] & keep) |
                                        (set.DownWord(w, count) & ~keep));
      }
    }
  }

 private:
  static constexpr int kSlotsPerMove = 16 / static_cast<int>(sizeof(Word));

  // Word `w` of the chunk's occurrence set: the chunk's first byte, and each
  // later byte one position further on.
  template <std::size_t... kLater>
  Word StartsWord(const unsigned char* chunk, int w,
                  std::index_sequence<kLater...>) const {
    Word first = sets_[chunk[0]].word[w];
    if constexpr (kWords > 1) first &= live_.word[w];
    return (first & ... &
            sets_[chunk[kLater + 1]].DownWord(w, static_cast<int>(kLater) + 1));
  }

  // With one word per set, every set that a text can use.
  static constexpr int kSetsInUse = kWordBits + kSlotsPerMove;

  unsigned char slot_of_[256];  // by folded byte
  int slots_ = 0;
  int offset_ = 0;
  int scanned_length_;
  Set live_ = AllBits();  // the bits from offset_ on
  // The sets of the slots, and room for closing up several at a time.
  Set sets_[kMaxTextLength + kSlotsPerMove];
  // The slots of the scanned text, and room for moving whole blocks. The
  // bytes behind the text are left unset: blocks carry them along, but
  // nothing reads them as slots.
  unsigned char scanned_[kMaxTextLength + kMoveBlock];
  int scanned_start_ = 0;  // moves only with more than one word per set

  static constexpr Set AllBits() {
    Set all{};
    for (int w = 0; w < kWords; ++w) all.word[w] = static_cast<Word>(~Word{0});
    return all;
  }
};

// One pass with chunks of kChunk bytes, from scan position 1 on. Returns
// the chunk length of the next pass.
//
// Up to the first match every chunk length is looked at in one sweep over
// the scanned text: ends[l] is where, in the searched text, the chunk of
// l + 1 bytes that ends at the current scan position ends too. A pass
// without any match changes nothing, so a shorter pass can only match if
// this sweep saw chunks of its length: passes that the sweep shows cannot
// match are skipped (it keeps count of the next two lengths and of single
// bytes, which is cheaper than keeping all of them).
template <int kChunk, typename Word, int kWords>
int32_t Pass(Texts<Word, kWords>& texts, int32_t& window,
             int32_t& total_weight) {
  using Set = BitSet<Word, kWords>;
  Set ends[kChunk] = {};
  // What the sweep saw of the next two lengths and of single bytes.
  Set seen_next = {};
  Set seen_after_next = {};
  Set seen_any = {};
  int pos = -1;
  for (int i = 0; i < window; ++i) {
    const Set here = texts.PositionsOf(i);
#pragma GCC unroll 5
    for (int l = kChunk - 1; l >= 1; --l) ends[l] = here & ends[l - 1].Up();
    ends[0] = here;
    seen_next |= ends[kChunk - 2];
    if constexpr (kChunk > 3) seen_after_next |= ends[kChunk - 3];
    if constexpr (kChunk > 2) seen_any |= here;
    if (!ends[kChunk - 1].Empty()) {
      pos = i - (kChunk - 1);
      break;
    }
  }
  if (pos < 0) {
    if (!seen_next.Empty()) return kChunk - 1;
    if constexpr (kChunk > 3) {
      if (!seen_after_next.Empty()) return kChunk - 2;
      return seen_any.Empty() ? 0 : kChunk - 3;
    }
    return kChunk > 2 && !seen_any.Empty() ? 1 : 0;
  }

  int found = ends[kChunk - 1].Lowest() - (kChunk - 1) - texts.offset();
  for (;;) {
    texts.Remove(pos, found, kChunk);
    total_weight += kChunk * kChunk;
    window = MinInt(window, texts.scanned_length());
    if (window < kChunk) return window;
    found = -1;
    for (; pos <= window - kChunk; ++pos) {
      const Set starts = texts.template Find<kChunk>(pos);
      if (!starts.Empty()) {
        found = starts.Lowest() - texts.offset();
        break;
      }
    }
    if (found < 0) return kChunk - 1;
  }
}

// The pass with single bytes, the last one. A byte matches while the
// searched text still holds one like it, wherever it stands, and each match
// only moves the next byte to the same scan position: so the pass counts
// bytes, and the scan position is the number of bytes that did not match.
// Returns the number of matches.
template <typename Word, int kWords>
int32_t FinalPass(Texts<Word, kWords>& texts, int32_t window) {
  const unsigned char* const slots = texts.Scanned();
  const int length = texts.scanned_length();
  int unmatched = 0;
  if (window >= length) {
    // Every byte is looked at: the usual case, with one end to test.
    for (int i = 0; i < length; ++i) unmatched += !texts.TakeAny(slots[i]);
    return length - unmatched;
  }
  // With a narrower window the scan stops at the window'th miss. Bytes
  // behind that point are still taken, which cannot change what the bytes
  // before them found, and the loop has only one end to foresee.
  int matched = 0;
  for (int i = 0; i < length; ++i) {
    const int32_t scanned = unmatched < window;
    const int32_t found = texts.TakeAny(slots[i]);
    matched += scanned & found;
    unmatched += 1 - found;
  }
  return matched;
}

// The passes of the score: the total weight of the matches, for a searched
// text of at most kWords * kBitsOf<Word> bytes.
template <typename Word, int kWords>
int32_t TotalWeight(std::string_view scanned, int scanned_length,
                    std::string_view searched, int searched_length,
                    int32_t scan_limit) {
  Texts<Word, kWords> texts(scanned, scanned_length, searched, searched_length);
  int32_t total_weight = 0;
  int32_t window = MinInt(scan_limit, texts.scanned_length());
  int32_t chunk_length = MinInt(kMaxChunkLength, window);
  // Every pass hands on a shorter chunk length, so the passes follow in
  // one descending line.
  if (chunk_length == 5) chunk_length = Pass<5>(texts, window, total_weight);
  if (chunk_length == 4) chunk_length = Pass<4>(texts, window, total_weight);
  if (chunk_length == 3) chunk_length = Pass<3>(texts, window, total_weight);
  if (chunk_length == 2) chunk_length = Pass<2>(texts, window, total_weight);
  if (chunk_length == 1) total_weight += FinalPass(texts, window);
  return total_weight;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "CommonPrefix reads the first differing byte off the low end");

// How many of the first `length` bytes of `a` and `b` are alike after
// folding.
int CommonPrefix(std::string_view a, std::string_view b, int length) {
  int i = 0;
  for (; i + 16 <= length; i += 16) {
    uint64_t x[2];
    uint64_t y[2];
    FoldBlock16(a.data() + i, x);
    FoldBlock16(b.data() + i, y);
    if (x[0] != y[0]) return i + __builtin_ctzll(x[0] ^ y[0]) / 8;
    if (x[1] != y[1]) return i + 8 + __builtin_ctzll(x[1] ^ y[1]) / 8;
  }
  while (i < length && FoldedAt(a, i) == FoldedAt(b, i)) ++i;
  return i;
}

// 20 * weight / base, rounded to nearest with exact halves to even.
int32_t RoundedScore(int32_t total_weight, int32_t base_length) {
  const int32_t scaled = 20 * total_weight;
  const int32_t quotient = scaled / base_length;
  const int32_t remainder = scaled % base_length;
  // Without a branch: which way a score rounds cannot be foreseen.
  const int32_t up = (2 * remainder > base_length) |
                     ((2 * remainder == base_length) & (quotient & 1));
  return quotient + up;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  }
  return folded;
}

int32_t SimilarityScore(std::string_view first, std::string_view second,
                        int32_t scan_limit) {
  const bool first_is_scanned = first.size() >= second.size();
  std::string_view scanned = first_is_scanned ? first : second;
  std::string_view searched = first_is_scanned ? second : first;
  int scanned_length = CutLength(scanned);
  int searched_length = CutLength(searched);

  const int32_t base_length = searched_length;
  if (base_length == 0 || scan_limit < 1) return 0;

  // While both texts begin with the same five bytes, the first pass takes
  // them from the front of both, the leftmost occurrence, and the window
  // keeps at least five bytes; only the rest needs the general steps.
  int32_t total_weight = 0;
  if (MinInt(scan_limit, scanned_length) >= kMaxChunkLength) {
    const int chunks =
        CommonPrefix(scanned, searched, searched_length) / kMaxChunkLength;
    const int taken = chunks * kMaxChunkLength;
    total_weight = chunks * kMaxChunkLength * kMaxChunkLength;
    if (taken == searched_length) {
      return RoundedScore(total_weight, base_length);
    }
    scanned.remove_prefix(static_cast<std::size_t>(taken));
    searched.remove_prefix(static_cast<std::size_t>(taken));
    scanned_length -= taken;
    searched_length -= taken;
  }

  if (searched_length <= 32) {
    total_weight += TotalWeight<uint32_t, 1>(scanned, scanned_length, searched,
                                             searched_length, scan_limit);
  } else if (searched_length <= 64) {
    total_weight += TotalWeight<uint64_t, 1>(scanned, scanned_length, searched,
                                             searched_length, scan_limit);
  } else if (searched_length <= 128) {
    total_weight += TotalWeight<uint64_t, 2>(scanned, scanned_length, searched,
                                             searched_length, scan_limit);
  } else {
    total_weight += TotalWeight<uint64_t, 4>(scanned, scanned_length, searched,
                                             searched_length, scan_limit);
  }
  return RoundedScore(total_weight, base_length);
}

}  // namespace namescore
