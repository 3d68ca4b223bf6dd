// The C interface: the batch run's trimming in front of the Scorer. Nothing
// here throws, so no exception can cross into a C caller.
#include "namescore/namescore.h"

#include <new>
#include <string_view>

#include "batch/trim.h"
#include "similarity/scorer.h"
#include "similarity/similarity.h"

struct namescore_scorer {
  namescore::Scorer scorer;
};

namespace {

std::string_view Text(const char* bytes, size_t length) {
  return length == 0 ? std::string_view() : std::string_view(bytes, length);
}

}  // namespace

extern "C" {

int32_t namescore_score(const char* a, size_t a_len, const char* b,
                        size_t b_len, int32_t scan_limit) {
  return namescore::SimilarityScore(namescore::Trim(Text(a, a_len)),
                                    namescore::Trim(Text(b, b_len)),
                                    scan_limit);
}

namescore_scorer* namescore_scorer_new(const char* reference, size_t len,
                                       int32_t scan_limit) {
  return new (std::nothrow) namescore_scorer{
      namescore::Scorer(namescore::Trim(Text(reference, len)), scan_limit)};
}

int32_t namescore_scorer_score(const namescore_scorer* scorer, const char* name,
                               size_t len) {
  return scorer->scorer.Score(namescore::Trim(Text(name, len)));
}

void namescore_scorer_score_many(const namescore_scorer* scorer,
                                 const char* const* names, const size_t* lens,
                                 size_t count, int32_t* scores) {
  for (size_t i = 0; i < count; ++i) {
    scores[i] = scorer->scorer.Score(namescore::Trim(Text(names[i], lens[i])));
  }
}

int32_t namescore_scorer_score_cutoff(const namescore_scorer* scorer,
                                      const char* name, size_t len,
                                      int32_t score_cutoff) {
  const int32_t score = namescore_scorer_score(scorer, name, len);
  return score >= score_cutoff ? score : 0;
}

int32_t namescore_score_cutoff(const char* a, size_t a_len, const char* b,
                               size_t b_len, int32_t scan_limit,
                               int32_t score_cutoff) {
  const int32_t score = namescore_score(a, a_len, b, b_len, scan_limit);
  return score >= score_cutoff ? score : 0;
}

void namescore_scorer_free(namescore_scorer* scorer) { delete scorer; }

const char* namescore_version(void) { return NAMESCORE_VERSION_STRING; }

}  // extern "C"
