#ifndef NAMESCORE_SIMILARITY_SCORER_H_
#define NAMESCORE_SIMILARITY_SCORER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace namescore {

// A reference text prepared once and scored against many names. Holds a
// copy of what it needs of the reference; allocates nothing, neither when it
// is made nor when it scores, and may score from several threads at once.
class Scorer {
 public:
  Scorer(std::string_view reference, int32_t scan_limit);

  // Exactly SimilarityScore(reference, name, scan_limit).
  int32_t Score(std::string_view name) const;

 private:
  static constexpr std::size_t kCounted = 255;

  char reference_[kCounted];
  std::size_t reference_length_;  // before the cut: it decides the roles
  int32_t scan_limit_;
};

}  // namespace namescore

#endif  // NAMESCORE_SIMILARITY_SCORER_H_
