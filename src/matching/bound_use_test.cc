#include "matching/bound_use.h"

#include <gtest/gtest.h>

namespace namescore::matching {
namespace {

// How many of `calls` questions a loop would try the bound on, telling it
// each time whether the bound spared the score.
int Tried(BoundUse& use, int calls, bool spared) {
  int tried = 0;
  for (int i = 0; i < calls; ++i) {
    if (use.Worth()) {
      ++tried;
      use.Saw(spared);
    }
  }
  return tried;
}

TEST(BoundUseTest, TheBoundIsSampledWhileItSparesLittleAndUsedWhileItSpares) {
  BoundUse use;
  EXPECT_EQ(Tried(use, 64, true), 64);   // it spares: every name
  EXPECT_EQ(Tried(use, 32, false), 32);  // a window to learn it no longer does
  EXPECT_EQ(Tried(use, 1600, false), 100);  // then one name in sixteen
  // Sampled names that are spared again bring it back for every name.
  Tried(use, 32 * 16, true);
  EXPECT_EQ(Tried(use, 64, true), 64);
}

}  // namespace
}  // namespace namescore::matching
