// The AVX2 path of ClassBounds, compiled for AVX2 whatever the rest of the
// library is compiled for, and only called where the processor has it.
#include "matching/class_bounds.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace namescore::matching {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The set bits of each byte of `x` (0 to 8), by table from its halves.
__attribute__((target("avx2"))) __m256i BitsPerByte(__m256i x) {
  const __m256i table =
      _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                       2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low = _mm256_set1_epi8(0x0F);
  return _mm256_add_epi8(
      _mm256_shuffle_epi8(table, _mm256_and_si256(x, low)),
      _mm256_shuffle_epi8(table,
                          _mm256_and_si256(_mm256_srli_epi64(x, 4), low)));
}

}  // namespace

__attribute__((target("avx2,popcnt"))) void ClassBoundsAvx2(
    const ReferenceClasses& reference, const SummaryWords& words,
    std::size_t first, std::size_t count, uint8_t* bounds) {
  std::size_t k = 0;
  // Four names a register, the first three words' bit counts added per byte
  // (at most 24) before one sum over each name's eight bytes, the fourth's
  // sum multiplied by w.
  long long at_least[4];
  for (int times = 0; times < 4; ++times) {
    at_least[times] = static_cast<long long>(reference.at_least[times]);
  }
  const __m256i r1 = _mm256_set1_epi64x(at_least[0]);
  const __m256i r2 = _mm256_set1_epi64x(at_least[1]);
  const __m256i r3 = _mm256_set1_epi64x(at_least[2]);
  const __m256i r4 = _mm256_set1_epi64x(at_least[3]);
  const __m256i w = _mm256_set1_epi64x(reference.beyond_three);
  const __m256i most = _mm256_set1_epi64x(255);
  const __m256i zero = _mm256_setzero_si256();
  for (; k + 4 <= count; k += 4) {
    const std::size_t i = first + k;
    const __m256i once =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words.once + i));
    const __m256i twice =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words.twice + i));
    const __m256i thrice =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words.thrice + i));
    const __m256i bits = _mm256_add_epi8(
        _mm256_add_epi8(BitsPerByte(_mm256_and_si256(once, r1)),
                        BitsPerByte(_mm256_and_si256(twice, r2))),
        BitsPerByte(_mm256_and_si256(thrice, r3)));
    const __m256i fourth = _mm256_mul_epu32(
        _mm256_sad_epu8(BitsPerByte(_mm256_and_si256(thrice, r4)), zero), w);
    const __m256i sums = _mm256_min_epu32(
        _mm256_add_epi64(_mm256_sad_epu8(bits, zero), fourth), most);
    uint64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sums);
    for (int lane = 0; lane < 4; ++lane) {
      bounds[k + lane] = static_cast<uint8_t>(lanes[lane]);
    }
  }
  for (; k < count; ++k) {
    const std::size_t i = first + k;
    const int32_t bound = reference.Bound(
        ClassSummary{words.once[i], words.twice[i], words.thrice[i]});
    bounds[k] = static_cast<uint8_t>(bound < 255 ? bound : 255);
  }
}

#else

void ClassBoundsAvx2(const ReferenceClasses& reference,
                     const SummaryWords& words, std::size_t first,
                     std::size_t count, uint8_t* bounds) {
  ClassBoundsSse2(reference, words, first, count, bounds);
}

#endif

}  // namespace namescore::matching
