// The version macros of <namescore/version.h> against the library and the
// version of the build.
#include <gtest/gtest.h>

#include <string>

#include "namescore/namescore.h"

namespace {

TEST(VersionMacros, AgreeWithTheLibraryAndTheBuild) {
  // The text is built from the three numbers, so a release that raises a number but not the
  // string, or the reverse, fails here.
  const std::string parts = std::to_string(NAMESCORE_VERSION_MAJOR) + "." +
                            std::to_string(NAMESCORE_VERSION_MINOR) + "." +
                            std::to_string(NAMESCORE_VERSION_PATCH);
  EXPECT_EQ(parts, NAMESCORE_EXPECTED_VERSION);
  EXPECT_STREQ(NAMESCORE_VERSION_STRING, NAMESCORE_EXPECTED_VERSION);
  EXPECT_STREQ(namescore_version(), NAMESCORE_VERSION_STRING);
  // Minor and patch take two decimal digits each, so version 1.2.3 is 10203 and the numbers sort
  // as versions do while both stay below 100.
  EXPECT_EQ(NAMESCORE_VERSION_NUMBER, NAMESCORE_VERSION_MAJOR * 10000 +
                                          NAMESCORE_VERSION_MINOR * 100 +
                                          NAMESCORE_VERSION_PATCH);
}

// Usable in #if, and ordered as the versions are.
#if !NAMESCORE_VERSION_AT_LEAST(1, 1, 0) || \
    NAMESCORE_VERSION_AT_LEAST(1, 99, 99)
#error "NAMESCORE_VERSION_AT_LEAST does not order the versions"
#endif

TEST(VersionMacros, AtLeastComparesMajorMinorAndPatch) {
  const int major = NAMESCORE_VERSION_MAJOR;
  const int minor = NAMESCORE_VERSION_MINOR;
  const int patch = NAMESCORE_VERSION_PATCH;
  EXPECT_TRUE(NAMESCORE_VERSION_AT_LEAST(major, minor, patch));
  EXPECT_FALSE(NAMESCORE_VERSION_AT_LEAST(major, minor, patch + 1));
  EXPECT_FALSE(NAMESCORE_VERSION_AT_LEAST(major, minor + 1, 0));
  EXPECT_FALSE(NAMESCORE_VERSION_AT_LEAST(major + 1, 0, 0));
  // A smaller major is enough whatever follows it: against 1.2.3 this asks for 0.99.99, which a
  // test of each part on its own would refuse.
  EXPECT_TRUE(NAMESCORE_VERSION_AT_LEAST(major - 1, 99, 99));
}

}  // namespace
