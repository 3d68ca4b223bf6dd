#include "matching/shared_bytes.h"

#include <cstring>

#include "similarity/folded_bytes.h"
#include "similarity/similarity.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A name's bytes are counted per slot in the lanes of one or two vector
// registers, a register of ones in the slot's lane added for each byte, so
// that no count waits for the one before it; the shared count is then the
// sum over the lanes of the smaller of the name's and the reference's
// count. A reference of 32 or more slots is counted off one byte at a time.

namespace namescore::matching {
namespace {

using Lanes = unsigned char __attribute__((vector_size(16)));

// For each slot below 32, a one in its lane of the first or second register.
struct OneHot {
  alignas(16) unsigned char bytes[SharedBytes::kPairSlots][32];
  constexpr OneHot() : bytes() {
    for (int slot = 0; slot < SharedBytes::kPairSlots; ++slot) {
      bytes[slot][slot] = 1;
    }
  }
};
constexpr OneHot kOneHot;

// Register `r` of the one-hot lanes of `slot`.
Lanes OneHotOf(unsigned char slot, int r) {
  Lanes lanes;
  std::memcpy(&lanes, kOneHot.bytes[slot] + 16 * r, sizeof(lanes));
  return lanes;
}

int SumOfLanes(Lanes lanes) {
#if defined(__SSE2__)
  const __m128i sums =
      _mm_sad_epu8(reinterpret_cast<__m128i>(lanes), _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
#else
  int sum = 0;
  for (int lane = 0; lane < 16; ++lane) sum += lanes[lane];
  return sum;
#endif
}

Lanes Smaller(Lanes a, Lanes b) { return a < b ? a : b; }

// Adds the one-hot lanes of every byte of `name` (`registers` of them per
// byte) into `counts`, eight bytes a read.
template <int kRegisters>
void CountSlots(const unsigned char* slot_of, const char* name, int length,
                Lanes (&counts)[2]) {
  Lanes even[2] = {};
  Lanes odd[2] = {};
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, name + i, sizeof(word));
#pragma GCC unroll 4
    for (int byte = 0; byte < 8; byte += 2) {
      const unsigned char first = slot_of[(word >> (8 * byte)) & 255];
      const unsigned char second = slot_of[(word >> (8 * byte + 8)) & 255];
      for (int r = 0; r < kRegisters; ++r) {
        even[r] += OneHotOf(first, r);
        odd[r] += OneHotOf(second, r);
      }
    }
  }
  for (; i < length; ++i) {
    const unsigned char slot = slot_of[static_cast<unsigned char>(name[i])];
    for (int r = 0; r < kRegisters; ++r) even[r] += OneHotOf(slot, r);
  }
  for (int r = 0; r < kRegisters; ++r) counts[r] = even[r] + odd[r];
}

}  // namespace

SharedBytes::SharedBytes(std::string_view reference) {
  const int length = scoring::CutLength(reference);
  for (int i = 0; i < length; ++i) {
    const unsigned char byte = scoring::FoldedAt(reference, i);
    if (slot_of_[byte] == 0) {
      slot_of_[byte] = static_cast<unsigned char>(++slots_);
    }
    ++count_of_slot_[slot_of_[byte]];
  }
  std::memcpy(counts_, count_of_slot_, sizeof(counts_));
  pair_stride_ = slots_ < 16 ? 16 : kPairSlots;
  if (has_pairs()) {
    for (int i = 0; i + 1 < length; ++i) {
      ++count_of_pair_[slot_of_[scoring::FoldedAt(reference, i)] *
                           pair_stride_ +
                       slot_of_[scoring::FoldedAt(reference, i + 1)]];
    }
  }
  // Folded bytes are never capitals, so the capitals' entries were free.
  for (int byte = 0; byte < 256; ++byte) {
    slot_of_[byte] = slot_of_[FoldByte(static_cast<unsigned char>(byte))];
  }
}

int SharedBytes::Count(const char* name, int length) const {
  Lanes counts[2];
  if (slots_ < 16) {
    CountSlots<1>(slot_of_, name, length, counts);
    return SumOfLanes(Smaller(counts[0], counts_[0]));
  }
  if (slots_ < kPairSlots) {
    CountSlots<2>(slot_of_, name, length, counts);
    return SumOfLanes(Smaller(counts[0], counts_[0])) +
           SumOfLanes(Smaller(counts[1], counts_[1]));
  }
  unsigned char left[256];
  std::memcpy(left, count_of_slot_, sizeof(left));
  int shared = 0;
  for (int i = 0; i < length; ++i) {
    unsigned char& count = left[slot_of_[static_cast<unsigned char>(name[i])]];
    const unsigned char taken = count != 0;
    shared += taken;
    count = static_cast<unsigned char>(count - taken);
  }
  return shared;
}

int SharedBytes::Pairs(const char* name, int length) const {
  if (length < 2) return 0;
  unsigned char left[sizeof(count_of_pair_)];
  std::memcpy(left, count_of_pair_,
              static_cast<std::size_t>(pair_stride_ * pair_stride_));
  int shared = 0;
  unsigned before = slot_of_[static_cast<unsigned char>(name[0])];
  for (int i = 1; i < length; ++i) {
    const unsigned slot = slot_of_[static_cast<unsigned char>(name[i])];
    unsigned char& count = left[before * pair_stride_ + slot];
    const unsigned char taken = count != 0;
    shared += taken;
    count = static_cast<unsigned char>(count - taken);
    before = slot;
  }
  return shared;
}

}  // namespace namescore::matching
