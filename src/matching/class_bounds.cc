/*
 * Computes, for a run of names, upper bounds of the bytes each shares with the reference, one byte
 * per name. Each call picks its loop from the processor's best path and a process-wide limit,
 * whichever is narrower. The SSE2 loop applies the formula of ReferenceClasses::Bound to two names
 * at a time and leaves the rest to Bound itself, so the split never shows in the results.
 */
#include "matching/class_bounds.h"

#include <atomic>

#include "platform/processor_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace namescore::matching {
namespace {

VectorPath BestPath() {
  return ProcessorHasAvx2() ? VectorPath::kAvx2 : VectorPath::kSse2;
}

std::atomic<int>& PathLimit() {
  static std::atomic<int> limit{static_cast<int>(VectorPath::kAvx2)};
  return limit;
}

// A plain cast would turn 300 into 44, which may lie below the true count. 255 is still an upper
// bound, as the texts are cut at 255 bytes.
uint8_t Saturated(int32_t bound) {
  return static_cast<uint8_t>(bound < 255 ? bound : 255);
}

#if defined(__SSE2__)
// The set bits of each byte of `x`, as the byte (0 to 8).
__m128i BitsPerByte(__m128i x) {
  const __m128i m1 = _mm_set1_epi8(0x55);
  const __m128i m2 = _mm_set1_epi8(0x33);
  const __m128i m4 = _mm_set1_epi8(0x0F);
  // Counts build up in pairs, then fours, then the byte: 0xFF becomes 0xAA, 0x44 and at last 8.
  // The shifts work on 64 bits and pull in bits of the neighbouring byte, which the masks remove.
  x = _mm_sub_epi8(x, _mm_and_si128(_mm_srli_epi64(x, 1), m1));
  x = _mm_add_epi8(_mm_and_si128(x, m2),
                   _mm_and_si128(_mm_srli_epi64(x, 2), m2));
  return _mm_and_si128(_mm_add_epi8(x, _mm_srli_epi64(x, 4)), m4);
}
#endif

}  // namespace

VectorPath UsedVectorPath() {
  // The processor is asked once; the limit is read on every call, so a test can switch paths in
  // between. The comparison relies on VectorPath listing the narrower path first.
  static const VectorPath best = BestPath();
  const auto limit =
      static_cast<VectorPath>(PathLimit().load(std::memory_order_relaxed));
  return limit < best ? limit : best;
}

void LimitVectorPath(VectorPath widest) {
  PathLimit().store(static_cast<int>(widest), std::memory_order_relaxed);
}

void ClassBounds(const ReferenceClasses& reference, const SummaryWords& words,
                 std::size_t first, std::size_t count, uint8_t* bounds) {
  if (UsedVectorPath() == VectorPath::kAvx2) {
    ClassBoundsAvx2(reference, words, first, count, bounds);
  } else {
    ClassBoundsSse2(reference, words, first, count, bounds);
  }
}

void ClassBoundsSse2(const ReferenceClasses& reference,
                     const SummaryWords& words, std::size_t first,
                     std::size_t count, uint8_t* bounds) {
  std::size_t k = 0;
#if defined(__SSE2__)
  // Two names a register; the first three words' bit counts add up per byte
  // (at most 24) before one sum over each name's eight bytes, the fourth's
  // sum is multiplied by w.
  long long at_least[4];
  for (int times = 0; times < 4; ++times) {
    at_least[times] = static_cast<long long>(reference.at_least[times]);
  }
  const __m128i r1 = _mm_set1_epi64x(at_least[0]);
  const __m128i r2 = _mm_set1_epi64x(at_least[1]);
  const __m128i r3 = _mm_set1_epi64x(at_least[2]);
  const __m128i r4 = _mm_set1_epi64x(at_least[3]);
  const __m128i w = _mm_set1_epi64x(reference.beyond_three);
  const __m128i most = _mm_set1_epi64x(255);
  // The loads are unaligned because first may be any index, and the condition keeps them from
  // reading past the last name.
  for (; k + 2 <= count; k += 2) {
    const std::size_t i = first + k;
    const __m128i once =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.once + i));
    const __m128i twice =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.twice + i));
    const __m128i thrice =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.thrice + i));
    const __m128i bits =
        _mm_add_epi8(_mm_add_epi8(BitsPerByte(_mm_and_si128(once, r1)),
                                  BitsPerByte(_mm_and_si128(twice, r2))),
                     BitsPerByte(_mm_and_si128(thrice, r3)));
    const __m128i zero = _mm_setzero_si128();
    // The multiplication takes the low 32 bits of each lane, where the sum of bytes lies. Two
    // classes in the fourth word with w = 5 add 10.
    const __m128i fourth = _mm_mul_epu32(
        _mm_sad_epu8(BitsPerByte(_mm_and_si128(thrice, r4)), zero), w);
    __m128i sums = _mm_add_epi64(_mm_sad_epu8(bits, zero), fourth);
    // Saturated at 255: the sums are below 2^31, so a signed compare works.
    const __m128i over = _mm_cmpgt_epi32(sums, most);
    // Sums of 300 and 40 become 255 and 40. The upper half of each lane is 0 on both sides of the
    // compare, so it stays 0.
    sums =
        _mm_or_si128(_mm_andnot_si128(over, sums), _mm_and_si128(over, most));
    // Name k is in the low lane, name k + 1 in the high one, which starts at 16-bit word 4.
    bounds[k] = static_cast<uint8_t>(_mm_cvtsi128_si32(sums));
    bounds[k + 1] = static_cast<uint8_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; k < count; ++k) {
    const std::size_t i = first + k;
    bounds[k] = Saturated(reference.Bound(
        ClassSummary{words.once[i], words.twice[i], words.thrice[i]}));
  }
}

}  // namespace namescore::matching
