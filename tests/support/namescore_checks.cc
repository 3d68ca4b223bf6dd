/*
 * Runs the built program and checks what came back against the two accepted outcomes, silent
 * success or one error report. The checks are non-fatal expectations, so a mismatch is recorded
 * and the rest are still made. ExpectReport parses standard error first and then compares the
 * parts.
 */
#include "support/namescore_checks.h"

#include <gtest/gtest.h>

#include "support/program_code.h"

namespace namescore::testing_support {

ProgramResult RunNamescore(const std::vector<std::string>& arguments,
                           const ProgramOptions& options) {
  std::vector<std::string> argv = {NamescoreBinary()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, options);
}

ProgramResult RunIn(const ScopedDir& dir, const ProgramOptions& options) {
  return RunNamescore({dir.path(), "set.txt", "out.txt"}, options);
}

void ExpectSuccess(const ProgramResult& result) {
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(result.standard_output, "");
}

Report ExpectReport(const ProgramResult& result, const std::string& class_name,
                    const std::string& message_line) {
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_output, "");
  const Report report = ParseStandardErrorReport(result.standard_error);
  // Adds the raw text to the failure message, since the parsed fields say little when parsing
  // failed.
  EXPECT_TRUE(report.well_formed) << result.standard_error;
  EXPECT_EQ(report.title, "Application Error");
  EXPECT_EQ(report.class_name, class_name);
  EXPECT_EQ(report.module, "namescore");
  EXPECT_EQ(report.message_line, message_line);
  EXPECT_EQ(report.rest, "");
  // Each failure is located at a check of the run, in the program's code.
  if (report.well_formed) {
    // Guarded because InProgramCode converts the address with stoull, which throws on text that is
    // no number.
    EXPECT_TRUE(InProgramCode(NamescoreBinary(), report.address))
        << "address " << report.address;
  }
  return report;
}

}  // namespace namescore::testing_support
