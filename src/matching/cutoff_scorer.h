#ifndef NAMESCORE_MATCHING_CUTOFF_SCORER_H_
#define NAMESCORE_MATCHING_CUTOFF_SCORER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "matching/bound_use.h"
#include "matching/class_summary.h"
#include "matching/shared_bytes.h"
#include "similarity/folded_bytes.h"
#include "similarity/scorer.h"
#include "similarity/trim.h"

namespace namescore::matching {

// A Scorer together with the reference's side of the score bounds
// (score_bound.h, shared_bytes.h). Texts are trimmed of the bytes 0-32 at both
// ends here, as every caller scores them. Allocates nothing; may score from
// several threads at once.
class CutoffScorer {
 public:
  CutoffScorer(std::string_view reference, int32_t scan_limit);

  // The score of the trimmed reference and the trimmed `name`.
  int32_t Score(std::string_view name) const;

  // Score(name) when it is at least `cutoff`, else 0; a cutoff of 0 or less
  // gives the plain score, one above 100 always 0. The full score is only
  // worked out when the bound reaches the cutoff.
  int32_t ScoreCutoff(std::string_view name, int32_t cutoff) const;

  // For a trimmed name: at least the score, worked out without a pass.
  int32_t Bound(std::string_view trimmed_name) const;

  // ScoreCutoff for a trimmed name and a cutoff from 1 to 100: the byte
  // count's bound first, the pairs' bound only when that one reaches the
  // cutoff, the score only when both do.
  int32_t ScoreTrimmedAtLeast(std::string_view trimmed_name,
                              int32_t cutoff) const;
  // The same for a loop over many names, which keeps `loop` for this
  // scorer alone: the bounds only where they pay, the byte count's bound
  // one comparison once a name of the same cut length met the cutoff.
  int32_t ScoreTrimmedAtLeast(std::string_view trimmed_name, int32_t cutoff,
                              LoopBound& loop) const;

  // ScoreCutoff(name, cutoff) in such a loop.
  int32_t ScoreCutoff(std::string_view name, int32_t cutoff,
                      LoopBound& loop) const {
    if (cutoff > 100) return 0;
    if (cutoff <= 0) return Score(name);
    return ScoreTrimmedAtLeast(Trim(name), cutoff, loop);
  }
  int32_t ScoreTrimmed(std::string_view trimmed_name) const {
    return scorer_.Score(trimmed_name);
  }

  // The reference's side of the class bound (class_summary.h).
  const ReferenceClasses& classes() const { return classes_; }

  // The fewest shared bytes with which a name of cut length `length` can
  // reach `cutoff` (1 to 100) by the byte count's bound; 256 when no count
  // can. The roles give the bound's lengths from the cut length alone: a
  // name cut at 255 is scanned unless the reference is cut there too.
  int32_t FewestShared(int length, int32_t cutoff) const;

 private:
  // The roles of the name and the reference, by their lengths.
  struct Roles {
    int name_length;  // cut
    int searched_length;
    int32_t longest;  // the longest chunk that can match; 0: no pass
  };
  Roles RolesOf(std::string_view trimmed_name) const {
    return RolesOf(trimmed_name.size(), scoring::CutLength(trimmed_name));
  }
  Roles RolesOf(std::size_t trimmed_length, int cut_length) const;

  // Whether the bounds show that the score of a name of `roles` is below
  // `cutoff`; the pairs' bound only when the byte count's reaches it.
  bool BelowCutoff(std::string_view trimmed_name, const Roles& roles,
                   int32_t cutoff) const;
  bool PairsBelowCutoff(std::string_view trimmed_name, const Roles& roles,
                        int32_t shared, int32_t cutoff) const;

  // The fewest shared bytes for which the byte count's bound of a name of
  // `roles` reaches `cutoff`; above the base when none do.
  static int32_t SharedNeeded(const Roles& roles, int32_t cutoff);

  Scorer scorer_;
  SharedBytes shared_;
  ReferenceClasses classes_;
  std::size_t reference_length_;  // trimmed, before the cut: decides roles
  int reference_cut_length_;
  int32_t scan_limit_;
};

// The score of the trimmed texts `a` and `b` when it is at least `cutoff`,
// else 0, as CutoffScorer(a, scan_limit).ScoreCutoff(b, cutoff).
int32_t ScoreCutoff(std::string_view a, std::string_view b, int32_t scan_limit,
                    int32_t cutoff);

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_CUTOFF_SCORER_H_
