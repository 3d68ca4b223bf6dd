#ifndef NAMESCORE_SIMILARITY_PREPARED_REFERENCE_H_
#define NAMESCORE_SIMILARITY_PREPARED_REFERENCE_H_

// Everything of the score that depends on the reference alone, worked out
// once for a whole run: its folded bytes, a number (slot) for each distinct
// byte of it, the slot of every byte value, the slots of the reference as a
// scanned text, the position set of every slot as a searched text (also as
// 32-bit words for a short reference), and, for a reference of the usual
// size, where each pair of slots stands side by side. A score then only
// turns the name into slots or sets, whichever role the name has, and copies
// what it changes of the reference; when the name is searched, the pairs
// give it the pair filter (pair_filter.h) in the same loop.

#include <cstdint>
#include <string_view>

#include "similarity/bit_set.h"
#include "similarity/folded_bytes.h"

namespace namescore::scoring {

class PreparedReference {
 public:
  // At most one slot per byte value, slot 0 being the bytes that the
  // reference lacks; and room for reading the sets a few at a time.
  static constexpr int kMaxSlots = 256;
  static constexpr int kSetRoom = kMaxSlots + 4;
  // Pairs are kept for references of up to 64 bytes with fewer slots.
  static constexpr int kPairSlots = 32;
  static constexpr int kPairLength = 64;

  // Only the first 255 bytes of `reference` are prepared.
  explicit PreparedReference(std::string_view reference);

  // The folded reference, cut to 255 bytes.
  std::string_view folded() const {
    return std::string_view(folded_, static_cast<std::size_t>(length_));
  }
  int length() const { return length_; }

  // The number of slots in use after slot 0.
  int slots() const { return slots_; }

  // Slot of the byte value `byte` (any case), 0 if the reference lacks it.
  unsigned char SlotOf(unsigned char byte) const { return slot_of_[byte]; }

  // The slot of each byte of the reference, in order, and room behind them
  // for reading whole blocks of kSlotBlock.
  static constexpr int kSlotBlock = 64;
  const unsigned char* scanned_slots() const { return scanned_slots_; }

  // Where the bytes of `slot` stand in the reference; empty for slot 0 and
  // for every slot above slots().
  const WideSet& PositionsOf(int slot) const { return sets_[slot]; }

  // Whether PairPositions is known: for references of up to kPairLength
  // bytes with fewer than kPairSlots slots.
  bool has_pairs() const { return has_pairs_; }

  // The positions i of the reference that hold slot `first` with slot
  // `second` at i + 1; 0 when either is slot 0. Only with has_pairs().
  uint64_t PairPositions(unsigned char first, unsigned char second) const {
    return pair_positions_[first][second];
  }

  // Whether ShortPositions is known: for references of up to 32 bytes.
  static constexpr int kShortLength = 32;
  bool is_short() const { return length_ <= kShortLength; }

  // PositionsOf(slot) as one 32-bit word, for every slot below kSetRoom, so
  // that a score copies four sets at a time. Only with is_short().
  const uint32_t* ShortPositions() const { return short_sets_; }

 private:
  int length_ = 0;
  int slots_ = 0;
  char folded_[kMaxTextLength] = {};
  unsigned char slot_of_[256] = {};
  unsigned char scanned_slots_[kMaxTextLength + kSlotBlock] = {};
  WideSet sets_[kSetRoom] = {};
  bool has_pairs_ = false;
  uint64_t pair_positions_[kPairSlots][kPairSlots] = {};
  uint32_t short_sets_[kSetRoom] = {};
};

}  // namespace namescore::scoring

#endif  // NAMESCORE_SIMILARITY_PREPARED_REFERENCE_H_
