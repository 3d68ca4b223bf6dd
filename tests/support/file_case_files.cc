/*
 * Writes the optional parts of a file case into a directory and later compares the directory with
 * them. An input absent from the case is neither written nor checked, but an absent result is a
 * demand of its own.
 */
#include "support/file_case_files.h"

#include <gtest/gtest.h>

namespace namescore::testing_support {

void WriteFileCase(const FileCase& c, const ScopedDir& dir) {
  if (c.settings) dir.Write("set.txt", *c.settings);
  if (c.list) dir.Write(c.list_file, *c.list);
  if (c.earlier_result) dir.Write("out.txt", *c.earlier_result);
}

void ExpectFileCaseFiles(const FileCase& c, const ScopedDir& dir) {
  if (c.result) {
    EXPECT_EQ(dir.Read("out.txt"), *c.result);
  } else {
    // Holds even when the case wrote an earlier result: the run must then have removed it.
    EXPECT_FALSE(dir.Exists("out.txt"));
  }
  // Input files are never changed.
  if (c.settings) {
    EXPECT_EQ(dir.Read("set.txt"), *c.settings);
  }
  if (c.list) {
    EXPECT_EQ(dir.Read(c.list_file), *c.list);
  }
}

}  // namespace namescore::testing_support
