/*
 * Pins the exact wording of the failure texts: the error report, the module name, the I/O error
 * messages and the last-resort line. The report cases form a table, each row going through
 * FormatErrorReport and compared as a whole, while the cut at 1023 characters is tested with
 * computed texts. Nothing here raises a failure or ends the process.
 */
#include "failure/error_report.h"

#include <gtest/gtest.h>

#include <string>

#include "failure/io_check.h"
#include "failure/last_resort.h"

namespace namescore {
namespace {

struct ReportCase {
  std::string class_name;
  std::string module;
  uint64_t offset;
  // A std::string can hold a NUL inside the message; such rows pass the length explicitly, because
  // construction from a bare literal would stop at the NUL.
  std::string message;
  std::string text;
};

class FormatErrorReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(FormatErrorReportTest, Formats) {
  const ReportCase& c = GetParam();
  ErrorReportText text;
  FormatErrorReport(c.class_name, c.module, c.offset, c.message, &text);
  // A full report leaves no room in bytes for a terminating NUL, so the text must be read through
  // view(), which goes by length.
  EXPECT_EQ(std::string(text.view()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FormatErrorReportTest,
    testing::Values(
        ReportCase{"EInOutError", "namescore.exe", 0x1A2B, "File not found",
                   "Exception EInOutError in module namescore.exe at "
                   "00001A2B.\r\nFile not found.\r\n"},
        ReportCase{"Exception", "namescore", 0xABCDEF01,
                   "File not found   name=\"\"",
                   "Exception Exception in module namescore at ABCDEF01.\r\n"
                   "File not found   name=\"\".\r\n"},
        // No second full stop, none after an empty message.
        ReportCase{"Exception", "m", 0, "Done.",
                   "Exception Exception in module m at 00000000.\r\nDone.\r\n"},
        ReportCase{"Exception", "m", 0, "",
                   "Exception Exception in module m at 00000000.\r\n\r\n"},
        // The message stops at its first NUL; the full stop looks before it.
        ReportCase{"Exception", "m", 1, std::string("x   name=\"a\0b\"", 14),
                   "Exception Exception in module m at 00000001.\r\n"
                   "x   name=\"a.\r\n"},
        ReportCase{"Exception", "m", 1, std::string("ab.\0cd", 6),
                   "Exception Exception in module m at 00000001.\r\nab.\r\n"},
        // Format characters are shown as they are.
        ReportCase{"Exception", "m", 2, "I/O error 32   name=\"%s %d %p\"",
                   "Exception Exception in module m at 00000002.\r\n"
                   "I/O error 32   name=\"%s %d %p\".\r\n"}));

TEST(FormatErrorReportTest, CutAfter1023Characters) {
  const std::string head = "Exception Exception in module m at 00000000.\r\n";
  // 23 characters, 2000 letters and a quote make 2024; after the 46 of head the cut falls among
  // the letters, so neither a full stop nor a closing CR LF is left.
  const std::string message =
      "File not found   name=\"" + std::string(2000, 'n') + "\"";
  ErrorReportText text;
  FormatErrorReport("Exception", "m", 0, message, &text);
  ASSERT_EQ(text.length, 1023u);
  EXPECT_EQ(std::string(text.view()), (head + message).substr(0, 1023));

  // Exactly at the limit nothing is cut; one more cuts the final LF.
  const std::size_t fits = 1023 - head.size() - 3;
  // The head takes 46 characters and the full stop with CR LF 3, so fits is 1023 - 46 - 3 = 974.
  // Filling the same object again also requires each call to start over instead of appending.
  FormatErrorReport("Exception", "m", 0, std::string(fits, 'x'), &text);
  EXPECT_EQ(std::string(text.view()), head + std::string(fits, 'x') + ".\r\n");
  FormatErrorReport("Exception", "m", 0, std::string(fits + 1, 'x'), &text);
  EXPECT_EQ(std::string(text.view()),
            head + std::string(fits + 1, 'x') + ".\r");
}

TEST(ModuleNameFromPathTest, TakesThePartAfterTheLastSeparator) {
  EXPECT_EQ(ModuleNameFromPath("C:\\Tools\\namescore.exe"), "namescore.exe");
  EXPECT_EQ(ModuleNameFromPath("/opt/bin/namescore"), "namescore");
  EXPECT_EQ(ModuleNameFromPath("namescore"), "namescore");
  EXPECT_EQ(ModuleNameFromPath(std::string(300, 'a')), std::string(260, 'a'));
}

TEST(IoErrorMessageTest, KnownCodesAndTheRest) {
  EXPECT_EQ(IoErrorMessage(2), "File not found");
  EXPECT_EQ(IoErrorMessage(3), "Invalid filename");
  EXPECT_EQ(IoErrorMessage(4), "Too many open files");
  EXPECT_EQ(IoErrorMessage(5), "File access denied");
  EXPECT_EQ(IoErrorMessage(100), "Read beyond end of file");
  EXPECT_EQ(IoErrorMessage(101), "Disk full");
  EXPECT_EQ(IoErrorMessage(106), "Invalid numeric input");
  // Codes without a text of their own take the numbered form, even right beside a known one (105
  // and 106) or below zero.
  EXPECT_EQ(IoErrorMessage(32), "I/O error 32");
  EXPECT_EQ(IoErrorMessage(105), "I/O error 105");
  EXPECT_EQ(IoErrorMessage(112), "I/O error 112");
  EXPECT_EQ(IoErrorMessage(-7), "I/O error -7");
}

TEST(FormatLastResortReportTest, RightAlignsTheNumber) {
  EXPECT_EQ(
      FormatLastResortReport(217, reinterpret_cast<const void*>(0x401A2C)),
      "Runtime error 217 at 00401A2C");
  // The padding to four places is the only gap after "error": 5 gets three spaces, 217 gets one. A
  // null location prints as eight zeros.
  EXPECT_EQ(FormatLastResortReport(5, nullptr),
            "Runtime error   5 at 00000000");
  EXPECT_EQ(
      FormatLastResortReport(203, reinterpret_cast<const void*>(0xABCDEF12)),
      "Runtime error 203 at ABCDEF12");
}

}  // namespace
}  // namespace namescore
