#ifndef NAMESCORE_MATCHING_CLASS_BOUNDS_H_
#define NAMESCORE_MATCHING_CLASS_BOUNDS_H_

// ReferenceClasses::Bound for many names at once, their summaries' words
// in three arrays, with the widest vector instructions the processor has:
// the same bounds on every path.

#include <cstddef>
#include <cstdint>

#include "matching/class_summary.h"

namespace namescore::matching {

// The vector instructions a loop may use: SSE2 every x86-64 processor has,
// AVX2 where the processor and the system allow it.
enum class VectorPath { kSse2, kAvx2 };

// The path the bounds take: the processor's best, unless limited.
VectorPath UsedVectorPath();
// Limits the path to `widest` for the whole process (never beyond what the
// processor has), so that tests can run every path.
void LimitVectorPath(VectorPath widest);

// The words of many names' summaries, name i at index i of each array.
struct SummaryWords {
  const uint64_t* once;
  const uint64_t* twice;
  const uint64_t* thrice;
};

// bounds[k] = min(255, reference.Bound(summary of name first + k)) for k
// below `count`.
void ClassBounds(const ReferenceClasses& reference, const SummaryWords& words,
                 std::size_t first, std::size_t count, uint8_t* bounds);

// The same on one path; ClassBoundsAvx2 only where the processor has AVX2.
void ClassBoundsSse2(const ReferenceClasses& reference,
                     const SummaryWords& words, std::size_t first,
                     std::size_t count, uint8_t* bounds);
void ClassBoundsAvx2(const ReferenceClasses& reference,
                     const SummaryWords& words, std::size_t first,
                     std::size_t count, uint8_t* bounds);

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_CLASS_BOUNDS_H_
