// Whole-program tests in odd environments: closed standard descriptors, no
// /dev/null, an unwritable standard error. Every run ends in the right
// result or in the error report with exit code 1, and nothing but the
// result lands in a file of the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/child_exit.h"
#include "support/fifo_run.h"
#include "support/namescore_checks.h"
#include "support/run_program.h"
#include "support/sanitized.h"
#include "support/scoped_dir.h"

namespace namescore::testing_support {
namespace {

const std::string kSettings = "list\r\nabcde\r\n10\r\n";
const std::string kList = "1\r\nabcde\r\n2\r\nabcd\r\n";
const std::string kResult = "1\r\nabcde\r\n100\r\n2\r\nabcd\r\n80\r\n";
const std::string kEarlier = "earlier result\r\n";

std::string Closed(int closed) {
  std::string names;
  if (closed & 1) names += " stdin";
  if (closed & 2) names += " stdout";
  if (closed & 4) names += " stderr";
  return "closed:" + names;
}

// Every combination of closed standard input, output and error.
constexpr int kAllCombinations[] = {1, 2, 3, 4, 5, 6, 7};

TEST(ClosedDescriptorsTest, ASuccessfulRunWritesExactlyTheResult) {
  for (const int closed : kAllCombinations) {
    ScopedDir dir;
    dir.Write("set.txt", kSettings);
    dir.Write("list.txt", kList);
    ProgramOptions options;
    options.closed_standard_descriptors = closed;
    ExpectSuccess(RunIn(dir, options));
    EXPECT_EQ(dir.Read("out.txt"), kResult) << Closed(closed);
    EXPECT_EQ(dir.Read("set.txt"), kSettings);
    EXPECT_EQ(dir.Read("list.txt"), kList);
  }
}

TEST(ClosedDescriptorsTest, TheReportNeverLandsInTheResultFile) {
  for (const int closed : kAllCombinations) {
    ScopedDir dir;
    dir.Write("set.txt", kSettings);
    dir.Write("out.txt", kEarlier);
    // Reading the process's own memory from address 0 fails (EIO) at the
    // first fetch, after the result file has been created.
    std::filesystem::create_symlink("/proc/self/mem", dir / "list.txt");
    ProgramOptions options;
    options.closed_standard_descriptors = closed;
    const ProgramResult result = RunIn(dir, options);
    if (closed & 4) {
      EXPECT_EQ(result.exit_code, 1) << Closed(closed);
    } else {
      ExpectReport(result, "Exception", "I/O error 1117   name=\"\".");
    }
    EXPECT_EQ(dir.Read("out.txt"), "") << Closed(closed);
    EXPECT_EQ(dir.Read("set.txt"), kSettings);
  }
}

TEST(ClosedDescriptorsTest, AFailureKeepsExactlyTheWholeBlocks) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not suit ASan";
  for (const int closed : kAllCombinations) {
    ScopedDir dir;
    dir.Write("set.txt", kSettings);
    // 300 bytes of results, then memory runs out on an endless identifier.
    ProgramOptions options;
    options.address_space_limit = 64ull << 20;
    options.closed_standard_descriptors = closed;
    FifoRun run(dir, "out.txt", options);
    const FailureAfterTwoBlocks failure =
        FeedUntilOutOfMemory(run, dir / "out.txt");
    ASSERT_TRUE(failure.fed) << Closed(closed);
    const ProgramResult result = run.Finish();
    if (closed & 4) {
      EXPECT_EQ(result.exit_code, 1) << Closed(closed);
    } else {
      ExpectReport(result, "Exception",
                   "Out of memory   name=\"" + failure.last_name + "\".");
    }
    EXPECT_EQ(dir.Read("out.txt"), failure.whole_blocks) << Closed(closed);
  }
}

TEST(ClosedDescriptorsTest, WithoutDevNullTheRunEndsAtOnceInTheLastResort) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a mount namespace (root)";
  for (const int closed : {1, 3, 7}) {
    ScopedDir dir;
    dir.Write("set.txt", kSettings);
    dir.Write("list.txt", kList);
    dir.Write("out.txt", kEarlier);
    ProgramOptions options;
    options.without_devices = true;
    options.closed_standard_descriptors = closed;
    const ProgramResult result = RunIn(dir, options);
    if (result.exit_code == 125) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result.exit_code, 217) << Closed(closed);
    if (!(closed & 4)) {
      EXPECT_TRUE(std::regex_match(
          result.standard_error,
          std::regex("Error\r\nRuntime error 217 at [0-9A-F]{8,16}\r\n")))
          << result.standard_error;
    }
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(dir.Read("out.txt"), kEarlier);
    EXPECT_EQ(dir.Read("set.txt"), kSettings);
    EXPECT_EQ(dir.Read("list.txt"), kList);
  }
  // With every standard descriptor open, /dev is never needed.
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", kList);
  ProgramOptions options;
  options.without_devices = true;
  ExpectSuccess(RunIn(dir, options));
  EXPECT_EQ(dir.Read("out.txt"), kResult);
}

// Runs `namescore <dir> none.txt out.txt`, a missing settings file, with
// standard error on `error_fd` and SIGPIPE at its default; its exit code.
int FailWithStandardErrorOn(const ScopedDir& dir, int error_fd) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(error_fd, 2);
    signal(SIGPIPE, SIG_DFL);
    PrepareChild({});
    const std::string binary = NamescoreBinary();
    execl(binary.c_str(), binary.c_str(), dir.path().c_str(), "none.txt",
          "out.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  return WaitForExitCode(pid);
}

TEST(UnwritableStandardErrorTest, TheRunStillEndsWithExitCode1) {
  ScopedDir dir;
  dir.Write("out.txt", kEarlier);
  // A full disk ...
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(FailWithStandardErrorOn(dir, full), 1);
  close(full);
  // ... and a pipe whose reader has gone.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  EXPECT_EQ(FailWithStandardErrorOn(dir, ends[1]), 1);
  close(ends[1]);
  EXPECT_EQ(dir.Read("out.txt"), kEarlier);
}

}  // namespace
}  // namespace namescore::testing_support
