#ifndef NAMESCORE_TESTS_SUPPORT_FILE_CASE_FILES_H_
#define NAMESCORE_TESTS_SUPPORT_FILE_CASE_FILES_H_

#include "file_cases.h"
#include "support/scoped_dir.h"

namespace namescore::testing_support {

// Writes the case's settings, list and earlier result into `dir`.
void WriteFileCase(const FileCase& c, const ScopedDir& dir);
// Checks `dir` after the run: the result file as the case says, and the
// input files unchanged.
void ExpectFileCaseFiles(const FileCase& c, const ScopedDir& dir);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_FILE_CASE_FILES_H_
