#include "similarity/prepared_reference.h"

#include <cstring>

namespace namescore::scoring {

PreparedReference::PreparedReference(std::string_view reference)
    : length_(CutLength(reference)) {
  for (int i = 0; i < length_; ++i) {
    const unsigned char byte = FoldedAt(reference, i);
    folded_[i] = static_cast<char>(byte);
    if (slot_of_[byte] == 0)
      slot_of_[byte] = static_cast<unsigned char>(++slots_);
    const unsigned char slot = slot_of_[byte];
    scanned_slots_[i] = slot;
    sets_[slot].word[i / 64] |= uint64_t{1} << (i % 64);
  }
  if (is_short()) {
    for (int slot = 0; slot < kSetRoom; ++slot) {
      short_sets_[slot] = static_cast<uint32_t>(sets_[slot].word[0]);
    }
  }
  has_pairs_ = slots_ < kPairSlots && length_ <= kPairLength;
  if (has_pairs_) {
    for (int i = 0; i + 1 < length_; ++i) {
      pair_positions_[scanned_slots_[i]][scanned_slots_[i + 1]] |= uint64_t{1}
                                                                   << i;
    }
  }
  // A capital has the slot of its small letter, so that a name is turned
  // into slots without folding it first. Folded bytes are never capitals,
  // so these entries were still free.
  constexpr int kLatinCapitals = 0x41;
  constexpr int kCyrillicCapitals = 0xC0;
  std::memcpy(slot_of_ + kLatinCapitals, slot_of_ + kLatinCapitals + 0x20, 26);
  std::memcpy(slot_of_ + kCyrillicCapitals, slot_of_ + kCyrillicCapitals + 0x20,
              32);
}

}  // namespace namescore::scoring
