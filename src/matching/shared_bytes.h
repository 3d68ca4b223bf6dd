#ifndef NAMESCORE_MATCHING_SHARED_BYTES_H_
#define NAMESCORE_MATCHING_SHARED_BYTES_H_

// What the score bounds need of a reference: the count of each distinct
// folded byte of it and, for a reference of fewer than 32 distinct bytes,
// of each pair of neighbouring bytes; and for a name, how many of its bytes
// and pairs those counts can pair off (each reference byte or pair with at
// most one of the name's), as multisets.

#include <cstdint>
#include <string_view>

namespace namescore::matching {

class SharedBytes {
 public:
  // Only the first 255 bytes of `reference` count.
  explicit SharedBytes(std::string_view reference);

  // The shared bytes of the first `length` bytes of `name`.
  int Count(const char* name, int length) const;

  // Whether Pairs is known: for fewer than kPairSlots distinct bytes.
  static constexpr int kPairSlots = 32;
  bool has_pairs() const { return slots_ < kPairSlots; }

  // The shared pairs of neighbouring bytes of the first `length` bytes of
  // `name`. Only with has_pairs().
  int Pairs(const char* name, int length) const;

 private:
  using Lanes = unsigned char __attribute__((vector_size(16)));

  // A number (slot) for each distinct folded byte of the reference, from 1;
  // slot 0 stands for every byte it lacks and counts 0. A capital has the
  // slot of its small letter.
  int slots_ = 0;
  unsigned char slot_of_[256] = {};
  unsigned char count_of_slot_[256] = {};
  // The same counts as lanes, for fewer than 32 slots.
  Lanes counts_[2] = {};
  // Pair (a, b) at a * pair_stride_ + b: 16 for fewer than 16 slots.
  unsigned pair_stride_ = kPairSlots;
  unsigned char count_of_pair_[kPairSlots * kPairSlots] = {};
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_SHARED_BYTES_H_
