#ifndef NAMESCORE_SIMILARITY_TEXTS_H_
#define NAMESCORE_SIMILARITY_TEXTS_H_

// Both working texts of one score, folded and cut, held so that each step
// of a pass is cheap. Every distinct byte of the texts has a number, its
// slot; slot 0 (and, from two plain short texts, a few more slots whose
// sets stay empty) stands for the bytes of the scanned text that the
// searched text lacks.
// - The searched text is, for every slot, the set of its positions, so that
//   a chunk is found with a few shifts and ANDs. With more than one word per
//   set, the byte at position q is bit q + offset_, a removal at the front
//   only moves offset_, and the bits below offset_ are ignored.
// - The scanned text is the sequence of its bytes' slots.
// A removal closes up both texts: the sets shift their higher bits down, and
// the scanned text moves its tail in whole 64-byte blocks. With more than
// one word per set, a removal at the front of the scanned text only moves
// its start.
//
// Three ways to build them: from two plain texts (the one-call score), and
// from a prepared reference with the name in either role, where the
// reference's part is copied rather than worked out again. The pair filter
// comes with a scanned text of up to 64 bytes from two plain texts, and with
// a scanned prepared reference of the usual size.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "similarity/bit_set.h"
#include "similarity/folded_bytes.h"
#include "similarity/pair_filter.h"
#include "similarity/prepared_reference.h"

namespace namescore::scoring {

// The scanned text closes up in blocks of this many bytes (MoveBlock).
constexpr int kMoveBlock = 64;

// Moves 64 bytes down to `to`, which may overlap them.
inline void MoveBlock(unsigned char* to, const unsigned char* from) {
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

// Tags that say which role the name has next to a prepared reference.
struct ReferenceScanned {};
struct ReferenceSearched {};

template <typename Word, int kWords>
class Texts {
  using Set = BitSet<Word, kWords>;
  static constexpr int kWordBits = Set::kWordBits;

 public:
  // Two plain texts; `searched_length` is at most kWords * kWordBits.
  Texts(std::string_view scanned, int scanned_length, std::string_view searched,
        int searched_length)
      : scanned_length_(scanned_length), searched_length_(searched_length) {
    unsigned char slot_of[256];  // by folded byte
    const Bytes16 lacking = LackingSlots();
#pragma GCC unroll 16
    for (int i = 0; i < 256; i += 16) std::memcpy(slot_of + i, &lacking, 16);
    if constexpr (kWords == 1) {
      const Bytes16 zero{};
      // In 16-byte stores: a fill of this fixed size would become a string
      // instruction, which is slow to start.
      static_assert(kSetsInUse * sizeof(Set) % sizeof(zero) == 0);
#pragma GCC unroll 64
      for (std::size_t i = 0; i < kSetsInUse * sizeof(Set); i += sizeof(zero)) {
        std::memcpy(reinterpret_cast<unsigned char*>(sets_) + i, &zero,
                    sizeof(zero));
      }
      // Without a chain through memory from one byte to the next: the slot
      // of a byte is one more than the position of its last occurrence, so
      // slots are numbered first, then every position joins its slot's set.
      for (int q = 0; q < searched_length; ++q) {
        slot_of[FoldedAt(searched, q)] = static_cast<unsigned char>(q + 1);
      }
      Word bit = 1;
      for (int q = 0; q < searched_length; ++q) {
        Word& word = sets_[slot_of[FoldedAt(searched, q)]].word[0];
        word = static_cast<Word>(word | bit);
        bit = static_cast<Word>(bit << 1);
      }
      slots_ = searched_length;
      close_up_end_ = sizeof(Word) == 4 ? kSetsInUse : RoundUp(slots_ + 1);
    } else {
      sets_[0] = Set{};
      int slots = 0;
      Word bit = 1;
      for (int q = 0; q < searched_length; ++q) {
        const unsigned char byte = FoldedAt(searched, q);
        const unsigned char known = slot_of[byte];
        const bool first = known == 0;
        slots += first;
        const unsigned char slot =
            first ? static_cast<unsigned char>(slots) : known;
        if (first) sets_[slot] = Set{};
        slot_of[byte] = slot;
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
    std::memcpy(slot_of + kLatinCapitals, slot_of + kLatinCapitals + 0x20, 26);
    std::memcpy(slot_of + kCyrillicCapitals, slot_of + kCyrillicCapitals + 0x20,
                32);
    if (kWords == 1 && scanned_length <= kPairBits) {
      // The pair filter, from the finished sets: bit i - 1 when the bytes
      // at scan positions i - 1 and i stand side by side in the searched
      // text too.
      uint64_t pairs = 0;
      Word previous = 0;
      for (int i = 0; i < scanned_length; ++i) {
        const unsigned char slot = slot_of[ByteAt(scanned, i)];
        scanned_[i] = slot;
        const Word set = sets_[slot].word[0];
        pairs |= uint64_t{(static_cast<Word>(previous << 1) & set) != 0} << i;
        previous = set;
      }
      pairs_ = PairFilter{pairs >> 1, true};
      return;
    }
    for (int i = 0; i < scanned_length; ++i) {
      scanned_[i] = slot_of[ByteAt(scanned, i)];
    }
  }

  // The prepared reference from byte `from` on is scanned, `name` (of which
  // `searched_length` bytes count, at most kWords * kWordBits) is searched.
  // Slots are those of the reference; bytes of the name that the reference
  // lacks all join slot 0, which no scanned byte has.
  Texts(ReferenceScanned, const PreparedReference& reference, int from,
        std::string_view name, int searched_length)
      : slots_(reference.slots()),
        close_up_end_(PreparedCloseUpEnd(slots_)),
        scanned_length_(reference.length() - from),
        searched_length_(searched_length) {
    std::memset(sets_, 0,
                static_cast<std::size_t>(close_up_end_) * sizeof(Set));
    // With the reference's pairs, the pair filter: every pair of the name
    // adds where the reference holds it.
    const bool with_pairs = reference.has_pairs();
    uint64_t pairs = 0;
    unsigned char previous = 0;
    Word bit = 1;
    for (int q = 0; q < searched_length; ++q) {
      const unsigned char slot = reference.SlotOf(ByteAt(name, q));
      Word& word = sets_[slot].word[q / kWordBits];
      word = static_cast<Word>(word | bit);
      bit = static_cast<Word>(bit << 1);
      if (kWords > 1 && bit == 0) bit = 1;
      if (with_pairs) pairs |= reference.PairPositions(previous, slot);
      previous = slot;
    }
    // With the pairs, the reference has at most 64 bytes, so `from` < 64.
    pairs_ = PairFilter{with_pairs ? pairs >> from : 0, with_pairs};
    // In whole blocks, without a call: the bytes behind the text are carried
    // along and never read as slots.
    static_assert(PreparedReference::kSlotBlock == kMoveBlock);
    for (int i = 0; i < scanned_length_; i += kMoveBlock) {
      MoveBlock(scanned_ + i, reference.scanned_slots() + from + i);
    }
  }

  // `name` (of which `scanned_length` bytes count) is scanned, the prepared
  // reference from byte `from` on is searched; at most kWords * kWordBits of
  // its bytes are left. Slots are those of the reference. No pair filter:
  // with the name scanned, building it cost more than it saved.
  Texts(ReferenceSearched, std::string_view name, int scanned_length,
        const PreparedReference& reference, int from)
      : slots_(reference.slots()),
        close_up_end_(PreparedCloseUpEnd(slots_)),
        scanned_length_(scanned_length),
        searched_length_(reference.length() - from) {
    if (sizeof(Word) == 4 && reference.is_short()) {
      // Four sets at a time, moved down to `from`.
      using Sets = typename MoveVector<Word>::Type;
      for (int slot = 0; slot < close_up_end_; slot += kSlotsPerMove) {
        Sets sets;
        std::memcpy(&sets, reference.ShortPositions() + slot, sizeof(sets));
        sets >>= from;
        std::memcpy(&sets_[slot], &sets, sizeof(sets));
      }
    } else {
#pragma GCC unroll 4
      for (int w = 0; w < kWords; ++w) {
        const WordWindow window(from + w * kWordBits);
        for (int slot = 0; slot < close_up_end_; ++slot) {
          sets_[slot].word[w] =
              window.template Of<Word>(reference.PositionsOf(slot));
        }
      }
    }
    for (int i = 0; i < scanned_length; ++i) {
      scanned_[i] = reference.SlotOf(ByteAt(name, i));
    }
  }

  int scanned_length() const { return scanned_length_; }
  int searched_length() const { return searched_length_; }

  // The pair filter of the texts as they were made; it holds only where
  // they were made from a prepared reference of the usual size, scanned.
  PairFilter pair_filter() const { return pairs_; }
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
    if constexpr (kWords == 1) {
      const Word word = sets_[slot].word[0];
      sets_[slot].word[0] = static_cast<Word>(word & (word - 1));
      return word != 0;
    }
    Set set = sets_[slot] & live_;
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
    sets_[slot] = set;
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
    searched_length_ -= count;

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
      if (sizeof(Word) == 4 && close_up_end_ == kSetsInUse) {
        // Slots numbered by positions: all of them, without a loop to
        // leave, cheaper than a loop end that changes from text to text.
#pragma GCC unroll 16
        for (int slot = 0; slot < kSetsInUse; slot += kSlotsPerMove) {
          close_up(slot);
        }
        return;
      }
      // The end is the same for every removal of a score, and for every
      // score with one Scorer, so the loop's end is foreseen.
      for (int slot = 0; slot < close_up_end_; slot += kSlotsPerMove) {
        close_up(slot);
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
  // With one word per set, the sets that are closed up without a loop:
  // every set that a text of one word numbered by positions can use.
  static constexpr int kSetsInUse = kWordBits + kSlotsPerMove;
  static constexpr int RoundUp(int sets) {
    return (sets + kSlotsPerMove - 1) / kSlotsPerMove * kSlotsPerMove;
  }
  // The scan positions that a pair filter covers.
  static constexpr int kPairBits = 64;

  // From two plain texts, the slot of each of 16 byte values in a row that
  // the searched text lacks. With 32-bit sets the slots above kWordBits are
  // always empty, and the bytes are spread over them and slot 0, so that
  // the last pass's takes of such bytes do not wait on each other's store to
  // one set; otherwise all are slot 0, which the first occurrence of a byte
  // is told by with more than one word per set.
  static constexpr Bytes16 LackingSlots() {
    if constexpr (sizeof(Word) == 4 && kWords == 1) {
      static_assert(kSetsInUse == kWordBits + 4);
      constexpr unsigned char a = kWordBits + 1;
      constexpr unsigned char b = kWordBits + 2;
      constexpr unsigned char c = kWordBits + 3;
      return Bytes16{0, a, b, c, 0, a, b, c, 0, a, b, c, 0, a, b, c};
    }
    return Bytes16{};
  }

  // With slots numbered by the prepared reference, the sets from slot 0 on
  // that are in use: whole moves of one word per set, every slot with more.
  static constexpr int PreparedCloseUpEnd(int slots) {
    return kWords == 1 ? RoundUp(slots + 1) : slots + 1;
  }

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

  PairFilter pairs_;
  int slots_ = 0;
  // With one word per set, removals close up the sets below this slot.
  int close_up_end_ = 0;
  int offset_ = 0;
  int scanned_length_;
  int searched_length_;
  Set live_ = AllBits();  // the bits from offset_ on
  // Sets for every slot, and room for closing up several at a time.
  Set sets_[PreparedReference::kSetRoom];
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

}  // namespace namescore::scoring

#endif  // NAMESCORE_SIMILARITY_TEXTS_H_
