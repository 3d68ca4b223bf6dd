#ifndef NAMESCORE_TESTS_SUPPORT_NAMESCORE_CHECKS_H_
#define NAMESCORE_TESTS_SUPPORT_NAMESCORE_CHECKS_H_

#include <string>
#include <vector>

#include "support/report.h"
#include "support/run_program.h"
#include "support/scoped_dir.h"

namespace namescore::testing_support {

// Runs the built namescore with `arguments` after its own path.
ProgramResult RunNamescore(const std::vector<std::string>& arguments,
                           const ProgramOptions& options = {});
// Runs `namescore <dir> set.txt out.txt`.
ProgramResult RunIn(const ScopedDir& dir, const ProgramOptions& options = {});

// A normal run: exit code 0 and nothing printed.
void ExpectSuccess(const ProgramResult& result);
// A failure: exit code 1 and exactly one well-formed report with this class
// and message line, located in the program's own code. Returns the report
// for further checks.
Report ExpectReport(const ProgramResult& result, const std::string& class_name,
                    const std::string& message_line);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_NAMESCORE_CHECKS_H_
