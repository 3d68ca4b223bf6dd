#ifndef NAMESCORE_TESTS_SUPPORT_LITERAL_SIMILARITY_H_
#define NAMESCORE_TESTS_SUPPORT_LITERAL_SIMILARITY_H_

#include <cstdint>
#include <string>

namespace namescore::testing_support {

// The score computed the plain way, step by step with erase and find on
// strings: the reference that the production scorer is checked against.
int32_t LiteralSimilarityScore(const std::string& first,
                               const std::string& second, int32_t scan_limit);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_LITERAL_SIMILARITY_H_
