// A close() that fails (EIO from a network file system or a dying disk,
// ENOSPC from delayed allocation) ends the run like any other failed file
// operation: the error report with that error's message, and exit code 1.
// This holds for the result file and for both input files. The failures are
// made at the system-call seam, under the whole program run in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/posix/system_calls.h"
#include "support/sweep_backend.h"
#include "sweep_files.h"

namespace namescore::testing_support {
namespace {

const RunFiles kFiles = [] {
  RunFiles files;
  files.settings = "list\r\nabcde\r\n10\r\n";
  files.list = "7\r\nabcxy\r\n8\r\nlast one\r\n";
  return files;
}();

// The file whose every close() fails, with which errno, and how many closes
// of it were made.
std::string failing_file;
int failing_errno = 0;
int closes_of_failing_file = 0;

bool NamesFailingFile(int fd) {
  char link[32];
  std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof(target));
  if (length <= 0) return false;
  const std::string path(target, static_cast<std::size_t>(length));
  const std::string end = "/" + failing_file;
  return path.size() > end.size() &&
         path.compare(path.size() - end.size(), end.size(), end) == 0;
}

// Linux releases the descriptor even when close() reports a failure, so the
// real call is made either way.
int FailingClose(int fd) {
  const bool failing = NamesFailingFile(fd);
  const int result = RealSystemCalls().close(fd);
  if (!failing) return result;
  ++closes_of_failing_file;
  errno = failing_errno;
  return -1;
}

struct CloseCase {
  const char* file;
  int error;
  int exit_code;
  const char* class_name;  // of the report; "" for none
  const char* message_line;
};

void PrintTo(const CloseCase& test, std::ostream* out) {
  *out << test.file << ", errno " << test.error;
}

class CloseFailureTest : public testing::TestWithParam<CloseCase> {
 protected:
  void SetUp() override {
    failing_file = GetParam().file;
    failing_errno = GetParam().error;
    closes_of_failing_file = 0;
    SystemCalls calls = RealSystemCalls();
    calls.close = FailingClose;
    BackendSystemCalls() = calls;
  }
  void TearDown() override { BackendSystemCalls() = RealSystemCalls(); }
};

TEST_P(CloseFailureTest, IsReportedWithItsMessage) {
  const CloseCase& expected = GetParam();
  const std::unique_ptr<SweepBackend> backend = MakePlatformBackend();
  const RunOutcome run = RunInProcess(*backend, kFiles);
  BackendSystemCalls() = RealSystemCalls();
  const RunOutcome clean = RunInProcess(*backend, kFiles);
  ASSERT_EQ(clean.exit_code, 0);

  EXPECT_EQ(closes_of_failing_file, 1);
  EXPECT_EQ(run.exit_code, expected.exit_code);
  if (*expected.class_name == '\0') {
    EXPECT_TRUE(run.reports.empty());
  } else {
    ASSERT_EQ(run.reports.size(), 1u);
    const Report report = ParseShownReport(run.reports[0]);
    EXPECT_TRUE(report.well_formed) << run.reports[0];
    EXPECT_EQ(report.class_name, expected.class_name);
    EXPECT_EQ(report.message_line, expected.message_line);
  }
  // A failing close of an input file comes after the settings were read or
  // after the result file was closed whole; the final write of the result
  // file came before its close: every result byte is in it either way,
  // except when the settings file's close stopped the run first.
  const bool settings_failed = failing_file == "set.txt";
  EXPECT_EQ(run.result, settings_failed ? std::nullopt : clean.result);
  EXPECT_EQ(run.settings, kFiles.settings);
  EXPECT_EQ(run.list, kFiles.list);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CloseFailureTest,
    testing::Values(
        CloseCase{"out.txt", EIO, 1, "Exception",
                  "I/O error 1117   name=\"last one\"."},
        CloseCase{"out.txt", ENOSPC, 1, "Exception",
                  "I/O error 112   name=\"last one\"."},
        CloseCase{"out.txt", EBADF, 1, "Exception",
                  "I/O error 9   name=\"last one\"."},
        CloseCase{"list.txt", EIO, 1, "Exception",
                  "I/O error 1117   name=\"last one\"."},
        CloseCase{"set.txt", EIO, 1, "EInOutError", "I/O error 1117."},
        CloseCase{"set.txt", ENOSPC, 1, "EInOutError", "I/O error 112."},
        // An interrupted close has released the descriptor all the same.
        CloseCase{"out.txt", EINTR, 0, "", ""}),
    [](const testing::TestParamInfo<CloseCase>& test) {
      std::string name = test.param.file;
      name = name.substr(0, name.find('.'));
      return name + "_" + std::to_string(test.param.error);
    });

}  // namespace
}  // namespace namescore::testing_support
