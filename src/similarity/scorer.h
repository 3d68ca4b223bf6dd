#ifndef NAMESCORE_SIMILARITY_SCORER_H_
#define NAMESCORE_SIMILARITY_SCORER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "similarity/prepared_reference.h"

namespace namescore {

// A reference text prepared once and scored against many names: the
// reference is folded, numbered and turned into position sets when the
// Scorer is made, so that a score only works out the name. Allocates
// nothing, neither when it is made nor when it scores, and may score from
// several threads at once. About 20 KiB.
class Scorer {
 public:
  Scorer(std::string_view reference, int32_t scan_limit);

  // Exactly SimilarityScore(reference, name, scan_limit).
  int32_t Score(std::string_view name) const;

 private:
  // The name is scanned when it is the longer text, the reference when
  // both are equally long or the reference is longer.
  int32_t ScoreScanningName(std::string_view name) const;
  int32_t ScoreScanningReference(std::string_view name) const;

  scoring::PreparedReference reference_;
  std::size_t reference_length_;  // before the cut: it decides the roles
  int32_t scan_limit_;
};

}  // namespace namescore

#endif  // NAMESCORE_SIMILARITY_SCORER_H_
