/*
 * Scores names against a reference and gives 0 below a cutoff, avoiding the full score where a
 * cheaper upper bound already falls short. The lengths decide which text is scanned and which
 * searched; from these and the shared bytes comes a bound on the weight, then on the rounded
 * score. The loop variant turns this round: it keeps the fewest shared bytes needed, so that most
 * of the bound's work is a comparison. A bound only ever rules a name out; a name that passes is
 * still scored and compared with the cutoff.
 */
#include "matching/cutoff_scorer.h"

#include "matching/score_bound.h"
#include "similarity/folded_bytes.h"
#include "similarity/similarity.h"
#include "similarity/trim.h"

namespace namescore::matching {

using scoring::CutLength;
using scoring::RoundedScore;

CutoffScorer::CutoffScorer(std::string_view reference, int32_t scan_limit)
    : scorer_(Trim(reference), scan_limit),
      shared_(Trim(reference)),
      classes_(Trim(reference).data(), CutLength(Trim(reference))),
      reference_length_(Trim(reference).size()),
      reference_cut_length_(CutLength(Trim(reference))),
      scan_limit_(scan_limit) {}

int32_t CutoffScorer::Score(std::string_view name) const {
  return scorer_.Score(Trim(name));
}

int32_t CutoffScorer::ScoreCutoff(std::string_view name, int32_t cutoff) const {
  if (cutoff > 100) return 0;
  if (cutoff <= 0) return Score(name);
  return ScoreTrimmedAtLeast(Trim(name), cutoff);
}

inline CutoffScorer::Roles CutoffScorer::RolesOf(std::size_t trimmed_length,
                                                 int name_length) const {
  // The longer text is scanned, and on equal lengths the reference. Full lengths decide even when
  // both are cut: with a reference of 300 bytes and a name of 400, the name is scanned, though
  // both count as 255.
  const bool name_scanned = trimmed_length > reference_length_;
  const int scanned_length = name_scanned ? name_length : reference_cut_length_;
  const int searched_length =
      name_scanned ? reference_cut_length_ : name_length;
  return Roles{name_length, searched_length,
               LongestChunk(scan_limit_, scanned_length, searched_length)};
}

int32_t CutoffScorer::Bound(std::string_view trimmed_name) const {
  const Roles roles = RolesOf(trimmed_name);
  if (roles.longest < 1) return 0;
  const int32_t shared = shared_.Count(trimmed_name.data(), roles.name_length);
  const int32_t weight =
      shared_.has_pairs()
          ? WeightBoundWithPairs(
                shared, shared_.Pairs(trimmed_name.data(), roles.name_length),
                roles.longest)
          : WeightBound(shared, roles.longest);
  return RoundedScore(weight, roles.searched_length);
}

bool CutoffScorer::PairsBelowCutoff(std::string_view trimmed_name,
                                    const Roles& roles, int32_t shared,
                                    int32_t cutoff) const {
  // False without pairs means only that nothing was ruled out, not that the score reaches the
  // cutoff.
  return shared_.has_pairs() &&
         RoundedScore(
             WeightBoundWithPairs(
                 shared, shared_.Pairs(trimmed_name.data(), roles.name_length),
                 roles.longest),
             roles.searched_length) < cutoff;
}

bool CutoffScorer::BelowCutoff(std::string_view trimmed_name,
                               const Roles& roles, int32_t cutoff) const {
  const int32_t shared = shared_.Count(trimmed_name.data(), roles.name_length);
  // The pairs need another pass over the name, so they are counted only when the byte count alone
  // does not settle it.
  return RoundedScore(WeightBound(shared, roles.longest),
                      roles.searched_length) < cutoff ||
         PairsBelowCutoff(trimmed_name, roles, shared, cutoff);
}

int32_t CutoffScorer::SharedNeeded(const Roles& roles, int32_t cutoff) {
  // The bound never decreases as the shared count grows: halve the range.
  int32_t low = 0;
  // One above the base stands for "no count is enough" and is never tried itself. With a base of
  // 10 and 7 needed, the middles are 5, 8, 7 and 6, and low ends at 7.
  int32_t high = roles.searched_length + 1;
  while (low < high) {
    const int32_t middle = (low + high) / 2;
    if (RoundedScore(WeightBound(middle, roles.longest),
                     roles.searched_length) >= cutoff) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

int32_t CutoffScorer::FewestShared(int length, int32_t cutoff) const {
  // The cut length serves as the full length here. This can swap the roles only when both texts
  // count as 255 bytes, and then the lengths are the same either way.
  const Roles roles = RolesOf(static_cast<std::size_t>(length), length);
  // 256 is above anything a byte can hold, so every bound from ClassBounds compares as too low.
  if (roles.longest < 1) return 256;
  const int32_t needed = SharedNeeded(roles, cutoff);
  return needed > roles.searched_length ? 256 : needed;
}

int32_t CutoffScorer::ScoreTrimmedAtLeast(std::string_view trimmed_name,
                                          int32_t cutoff) const {
  const Roles roles = RolesOf(trimmed_name);
  if (roles.longest < 1 || BelowCutoff(trimmed_name, roles, cutoff)) return 0;
  const int32_t score = scorer_.Score(trimmed_name);
  return score >= cutoff ? score : 0;
}

int32_t CutoffScorer::ScoreTrimmedAtLeast(std::string_view trimmed_name,
                                          int32_t cutoff,
                                          LoopBound& loop) const {
  // Skipping the bounds changes the time taken, not the result, since the last comparison applies
  // the cutoff anyway.
  if (loop.use.Worth()) {
    const Roles roles = RolesOf(trimmed_name);
    if (roles.longest < 1) return 0;
    // The key holds neither the reference nor the scan limit, on which the needed count also
    // depends; a loop shared between scorers would give wrong zeros.
    if (!loop.needed.Knows(roles.name_length, cutoff)) {
      loop.needed.Keep(roles.name_length, cutoff, SharedNeeded(roles, cutoff));
    }
    const int32_t shared =
        shared_.Count(trimmed_name.data(), roles.name_length);
    const bool below = shared < loop.needed.Needed(roles.name_length) ||
                       PairsBelowCutoff(trimmed_name, roles, shared, cutoff);
    // Both outcomes are reported, before the early return, so that the record shows how often the
    // bound spares a score.
    loop.use.Saw(below);
    if (below) return 0;
  }
  const int32_t score = scorer_.Score(trimmed_name);
  return score >= cutoff ? score : 0;
}

int32_t ScoreCutoff(std::string_view a, std::string_view b, int32_t scan_limit,
                    int32_t cutoff) {
  if (cutoff > 100) return 0;
  a = Trim(a);
  b = Trim(b);
  if (cutoff <= 0) return SimilarityScore(a, b, scan_limit);
  // Ties go to a, as they go to the reference in RolesOf; both must agree for the two ways to give
  // the same bound.
  const bool a_scanned = a.size() >= b.size();
  const int a_length = CutLength(a);
  const int b_length = CutLength(b);
  const int scanned_length = a_scanned ? a_length : b_length;
  const int searched_length = a_scanned ? b_length : a_length;
  if (LongestChunk(scan_limit, scanned_length, searched_length) < 1) return 0;
  // A byte per count is enough, as a cut text has at most 255 bytes.
  unsigned char left[256] = {};
  for (int i = 0; i < a_length; ++i) ++left[scoring::FoldedAt(a, i)];
  int shared = 0;
  for (int i = 0; i < b_length; ++i) {
    unsigned char& count = left[scoring::FoldedAt(b, i)];
    // Each byte of b uses up one equal byte of a, which sums the smaller counts without a branch.
    // For "aab" and "abb" the last b finds none left, so shared is 2.
    const unsigned char taken = count != 0;
    shared += taken;
    count = static_cast<unsigned char>(count - taken);
  }
  if (ScoreBound(shared, scan_limit, scanned_length, searched_length) <
      cutoff) {
    return 0;
  }
  const int32_t score = SimilarityScore(a, b, scan_limit);
  return score >= cutoff ? score : 0;
}

}  // namespace namescore::matching
