#include "similarity/scorer.h"

#include <cstring>

#include "similarity/similarity.h"

namespace namescore {

Scorer::Scorer(std::string_view reference, int32_t scan_limit)
    : reference_length_(reference.size()), scan_limit_(scan_limit) {
  if (!reference.empty()) {
    std::memcpy(reference_, reference.data(),
                reference.size() < kCounted ? reference.size() : kCounted);
  }
}

int32_t Scorer::Score(std::string_view name) const {
  const std::string_view reference(
      reference_, reference_length_ < kCounted ? reference_length_ : kCounted);
  // Only the first 255 bytes of each text count, but the lengths before the
  // cut decide which text is scanned: cut the name only where that keeps
  // the roles.
  if (name.size() > kCounted && name.size() <= reference_length_) {
    name = name.substr(0, kCounted);
  }
  return SimilarityScore(reference, name, scan_limit_);
}

}  // namespace namescore
