#ifndef NAMESCORE_MATCHING_BOUND_USE_H_
#define NAMESCORE_MATCHING_BOUND_USE_H_

#include "matching/needed_shares.h"

namespace namescore::matching {

// Whether the score bound is worth working out before a score, learnt by
// one loop from how often it spared a score lately: the bound costs a
// fraction of a score, so it pays only while it rules out a good share of
// the names (a low cutoff, or few names above it so far). While it spares
// at least one score in four of its last tries it is tried on every name,
// else on one name in kSampleEvery, to notice when it pays again. Only the
// time depends on it, never a result.
class BoundUse {
 public:
  bool Worth() {
    if (on_) return true;
    if (++skipped_ < kSampleEvery) return false;
    skipped_ = 0;
    return true;
  }

  void Saw(bool spared) {
    ++tried_;
    spared_ += spared;
    if (tried_ < kWindow) return;
    on_ = 4 * spared_ >= tried_;
    tried_ = 0;
    spared_ = 0;
  }

 private:
  static constexpr int kWindow = 32;
  static constexpr int kSampleEvery = 16;

  bool on_ = true;
  int skipped_ = 0;
  int tried_ = 0;
  int spared_ = 0;
};

// What one loop over the names of one reference keeps of the score bound:
// whether it pays, and the fewest shared bytes per name length.
struct LoopBound {
  BoundUse use;
  NeededShares needed;
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_BOUND_USE_H_
