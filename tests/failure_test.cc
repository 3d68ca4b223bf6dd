// Whole-program failure tests: every failure the Linux build can meet ends
// with the error report on standard error, exit code 1, and the files as
// they must be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fifo_run.h"
#include "support/namescore_checks.h"
#include "support/report.h"
#include "support/run_program.h"
#include "support/sanitized.h"
#include "support/scoped_dir.h"

namespace namescore::testing_support {
namespace {

// Small enough to run out soon, large enough for the program itself.
constexpr unsigned long long kMemoryLimit = 64ull << 20;

const std::string kSettings = "list\r\nabcde\r\n10\r\n";
const std::string kList = "1\r\nabcde\r\n2\r\nabcd\r\n";
const std::string kEarlier = "earlier result\r\n";

// A folder with the settings, the list and an earlier result file.
struct Fixture {
  Fixture() {
    dir.Write("set.txt", kSettings);
    dir.Write("list.txt", kList);
    dir.Write("out.txt", kEarlier);
  }
  void ExpectInputsUnchanged() const {
    EXPECT_EQ(dir.Read("set.txt"), kSettings);
    EXPECT_EQ(dir.Read("list.txt"), kList);
  }
  ScopedDir dir;
};

TEST(SettingsFailureTest, MissingDirectoryIsInvalidFilename) {
  Fixture f;
  ExpectReport(RunNamescore({f.dir / "no such dir", "set.txt", "out.txt"}),
               "EInOutError", "Invalid filename.");
}

TEST(SettingsFailureTest, DirectoryArgumentNamingAFileIsInvalidFilename) {
  Fixture f;
  // The system answers ENOTDIR: a part of the path is no directory.
  ExpectReport(RunNamescore({f.dir / "set.txt", "set.txt", "out.txt"}),
               "EInOutError", "Invalid filename.");
  EXPECT_EQ(f.dir.Read("out.txt"), kEarlier);
  f.ExpectInputsUnchanged();
}

TEST(SettingsFailureTest, DirectoryAsSettingsPathIsRefused) {
  Fixture f;
  // No arguments at all: the settings path is a lone separator.
  ExpectReport(RunNamescore({}), "EInOutError", "File access denied.");
  // Only the directory argument: the directory followed by a separator.
  ExpectReport(RunNamescore({f.dir.path()}), "EInOutError",
               "File access denied.");
  EXPECT_EQ(f.dir.Read("out.txt"), kEarlier);
  f.ExpectInputsUnchanged();
}

TEST(SettingsFailureTest, EachCheckHasItsOwnAddress) {
  Fixture f;
  const Report missing =
      ExpectReport(RunNamescore({f.dir.path(), "none.txt", "out.txt"}),
                   "EInOutError", "File not found.");
  f.dir.Write("bad.txt", "list\r\nabcde\r\n1e3\r\n");
  const Report bad_number =
      ExpectReport(RunNamescore({f.dir.path(), "bad.txt", "out.txt"}),
                   "EInOutError", "Invalid numeric input.");
  EXPECT_NE(missing.address, bad_number.address);
  // The same check gives the same address every time.
  EXPECT_EQ(ExpectReport(RunNamescore({f.dir.path(), "none2.txt", "out.txt"}),
                         "EInOutError", "File not found.")
                .address,
            missing.address);
  EXPECT_EQ(f.dir.Read("out.txt"), kEarlier);
}

TEST(ListFailureTest, ResultPathNamingTheDirectoryIsRefused) {
  Fixture f;
  ExpectReport(RunNamescore({f.dir.path(), "set.txt"}), "Exception",
               "File access denied   name=\"\".");
  f.ExpectInputsUnchanged();
}

TEST(ListFailureTest, MissingListFileWinsOverAMissingResultArgument) {
  Fixture f;
  f.dir.Write("set.txt", "nolist\r\nabcde\r\n10\r\n");
  ExpectReport(RunNamescore({f.dir.path(), "set.txt"}), "Exception",
               "File not found   name=\"\".");
}

TEST(ListFailureTest, AnInputFileHeldForWritingByAnotherRunIsShared) {
  ScopedDir dir;
  dir.Write("set.txt", "list\r\nabcde\r\n10\r\n");
  // The first run holds held.txt as its result, one whole block written.
  FifoRun first(dir, "held.txt");
  ASSERT_TRUE(first.Send("id\r\n" + std::string(250, 'n') + "\r\n"));
  ASSERT_TRUE(WaitForSize(dir / "held.txt", 256));
  const std::string held = dir.Read("held.txt");

  // Another run can open it for reading neither as its settings file nor
  // as its list file.
  dir.Write("set-held.txt", "held\r\nabcde\r\n10\r\n");
  ExpectReport(RunNamescore({dir.path(), "held.txt", "out.txt"}), "EInOutError",
               "I/O error 32.");
  ExpectReport(RunNamescore({dir.path(), "set-held.txt", "out.txt"}),
               "Exception", "I/O error 32   name=\"\".");
  EXPECT_FALSE(dir.Exists("out.txt"));
  EXPECT_EQ(dir.Read("held.txt"), held);
  EXPECT_EQ(first.Finish().exit_code, 0);
}

TEST(ListFailureTest, BrokenPipeAsTheResultIsReported) {
  ScopedDir dir;
  ScopedDir capture;
  dir.Write("set.txt", kSettings);
  // Far more results than a pipe holds, every record with the same name.
  std::string list;
  for (int i = 0; i < 20000; ++i) list += "id\r\nname\r\n";
  dir.Write("list.txt", list);
  ASSERT_EQ(mkfifo((dir / "out.txt").c_str(), 0600), 0);
  // The reader is there when the run opens the pipe, and goes once the
  // first bytes have arrived.
  const int reader = open((dir / "out.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int err =
        open((capture / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    // Whatever the test process does with SIGPIPE, the run starts with the
    // default: death.
    signal(SIGPIPE, SIG_DFL);
    PrepareChild({});
    const std::string binary = NamescoreBinary();
    execl(binary.c_str(), binary.c_str(), dir.path().c_str(), "set.txt",
          "out.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  pollfd ready = {reader, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 60000), 1);
  char first[16];
  EXPECT_GT(read(reader, first, sizeof(first)), 0);
  close(reader);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
  ProgramResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standard_error = capture.Read("stderr");
  ExpectReport(result, "Exception", "I/O error 232   name=\"name\".");
  EXPECT_EQ(dir.Read("list.txt"), list);
}

TEST(ListFailureTest, TooManyOpenFiles) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizer runtime needs files of its own";
  Fixture f;
  // Standard input, output and error and one file more: the list file opens,
  // the result file cannot.
  ProgramOptions options;
  options.open_files_limit = 4;
  ExpectReport(RunIn(f.dir, options), "Exception",
               "Too many open files   name=\"\".");
  EXPECT_EQ(f.dir.Read("out.txt"), kEarlier);
}

TEST(ListFailureTest, PathsAreNeverCutShort) {
  Fixture f;
  // Beyond 259 bytes the whole path still reaches the system ...
  std::string deep = f.dir.path();
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directory(deep);
  }
  ScopedDir::WriteFile(deep + "/set.txt", kSettings);
  ScopedDir::WriteFile(deep + "/list.txt", kList);
  ASSERT_GT(deep.size() + 8, 259u);
  const ProgramResult result = RunNamescore({deep, "set.txt", "out.txt"});
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;
  EXPECT_EQ(ScopedDir::ReadFile(deep + "/out.txt"),
            "1\r\nabcde\r\n100\r\n2\r\nabcd\r\n80\r\n");
  // ... and a name too long for the system fails with the system's code.
  ExpectReport(RunNamescore({f.dir.path(), std::string(300, 's'), "out.txt"}),
               "EInOutError", "I/O error 206.");
  EXPECT_EQ(f.dir.Read("out.txt"), kEarlier);
}

TEST(ListFailureTest, ReadOnlyResultFileIsRefusedAndKept) {
  Fixture f;
  chmod(f.dir.path().c_str(), 0755);
  chmod((f.dir / "out.txt").c_str(), 0444);
  // Root ignores permissions, so run as an ordinary user then, from a copy
  // of the program that user can reach wherever the build folder lies.
  ProgramOptions options;
  ScopedDir bin;
  std::string program = NamescoreBinary();
  if (geteuid() == 0) {
    options.uid = 65534;
    options.gid = 65534;
    chmod(bin.path().c_str(), 0755);
    std::filesystem::copy_file(program, bin / "namescore");
    program = bin / "namescore";
  }
  ExpectReport(
      RunProgram({program, f.dir.path(), "set.txt", "out.txt"}, options),
      "Exception", "File access denied   name=\"\".");
  EXPECT_EQ(f.dir.Read("out.txt"), kEarlier);
  f.ExpectInputsUnchanged();
}

// A result file on /dev/full fails at the first line written, the record's
// identifier, when the name line has already been read.
Report RunOnFullDisk(const std::string& list, const std::string& message_line) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", list);
  std::filesystem::create_symlink("/dev/full", dir / "out.txt");
  const Report report = ExpectReport(RunIn(dir), "Exception", message_line);
  EXPECT_EQ(dir.Read("list.txt"), list);
  return report;
}

TEST(ListFailureTest, FullDiskNamesTheRecord) {
  RunOnFullDisk("1\r\nabcde\r\n", "I/O error 112   name=\"abcde\".");
}

TEST(ListFailureTest, SuffixShowsTheNameAsRead) {
  // Untrimmed, with quotes and format characters unchanged.
  RunOnFullDisk("1\r\n  a\"b\" %s%d%p%% \t\r\n",
                "I/O error 112   name=\"  a\"b\" %s%d%p%% \t\".");
  // A NUL ends the message line; the full stop follows what stands before.
  RunOnFullDisk(std::string("1\r\nab\0cd\r\n", 11),
                "I/O error 112   name=\"ab.");
  // The report is cut after 1023 characters: no closing quote, no stop.
  const std::string name(2000, 'n');
  const ProgramResult result = [&] {
    ScopedDir dir;
    dir.Write("set.txt", kSettings);
    dir.Write("list.txt", "1\r\n" + name + "\r\n");
    std::filesystem::create_symlink("/dev/full", dir / "out.txt");
    return RunIn(dir);
  }();
  EXPECT_EQ(result.exit_code, 1);
  const std::string title = "Application Error\r\n";
  ASSERT_EQ(result.standard_error.size(), title.size() + 1023);
  const std::string text = result.standard_error.substr(title.size());
  const std::size_t message_start = text.find("\r\n") + 2;
  EXPECT_EQ(text.substr(message_start),
            ("I/O error 112   name=\"" + name).substr(0, 1023 - message_start));
}

TEST(ListFailureTest, AllListPhaseFailuresShareOneAddress) {
  Fixture f;
  f.dir.Write("set-nolist.txt", "nolist\r\nabcde\r\n10\r\n");
  const Report missing_list =
      ExpectReport(RunNamescore({f.dir.path(), "set-nolist.txt", "out.txt"}),
                   "Exception", "File not found   name=\"\".");
  const Report no_result =
      ExpectReport(RunNamescore({f.dir.path(), "set.txt"}), "Exception",
                   "File access denied   name=\"\".");
  const Report full_disk =
      RunOnFullDisk("1\r\nabcde\r\n", "I/O error 112   name=\"abcde\".");
  EXPECT_EQ(missing_list.address, no_result.address);
  EXPECT_EQ(missing_list.address, full_disk.address);
  // ... and none of the settings phase's.
  const Report settings =
      ExpectReport(RunNamescore({f.dir.path(), "none.txt", "out.txt"}),
                   "EInOutError", "File not found.");
  EXPECT_NE(settings.address, missing_list.address);
}

TEST(ListFailureTest, FailureKeepsExactlyTheWholeBlocksWritten) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  // 300 bytes of results, then a failure while more input is awaited: the
  // run is ended by memory running out on an endless identifier line.
  if (kSanitized) GTEST_SKIP() << "address-space limits do not suit ASan";
  ProgramOptions options;
  options.address_space_limit = kMemoryLimit;
  FifoRun run(dir, "out.txt", options);
  const FailureAfterTwoBlocks failure =
      FeedUntilOutOfMemory(run, dir / "out.txt");
  ASSERT_TRUE(failure.fed);
  const ProgramResult result = run.Finish();
  ExpectReport(result, "Exception",
               "Out of memory   name=\"" + failure.last_name + "\".");
  EXPECT_EQ(dir.Read("out.txt"), failure.whole_blocks);
}

TEST(MemoryFailureTest, SettingsPhaseReportsOutOfMemory) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not suit ASan";
  Fixture f;
  std::filesystem::create_symlink("/dev/zero", f.dir / "zero.txt");
  ProgramOptions options;
  options.address_space_limit = kMemoryLimit;
  ExpectReport(RunNamescore({f.dir.path(), "zero.txt", "out.txt"}, options),
               "EOutOfMemory", "Out of memory.");
  EXPECT_EQ(f.dir.Read("out.txt"), kEarlier);
}

TEST(MemoryFailureTest, ListPhaseReportsOutOfMemoryWithTheRecordName) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not suit ASan";
  ProgramOptions options;
  options.address_space_limit = kMemoryLimit;
  {
    // The first identifier line never ends: no record name yet.
    Fixture f;
    std::filesystem::remove(f.dir / "list.txt");
    std::filesystem::create_symlink("/dev/zero", f.dir / "list.txt");
    ExpectReport(RunIn(f.dir, options), "Exception",
                 "Out of memory   name=\"\".");
  }
  {
    // Two records, then the third record's identifier line never ends: the
    // suffix names the second record.
    ScopedDir dir;
    dir.Write("set.txt", kSettings);
    FifoRun run(dir, "out.txt", options);
    ASSERT_TRUE(run.Send("1\r\nfirst\r\n2\r\n second \r\n"));
    const std::string endless(1 << 20, 'x');
    while (run.Send(endless)) {
    }
    ExpectReport(run.Finish(), "Exception",
                 "Out of memory   name=\" second \".");
  }
}

}  // namespace
}  // namespace namescore::testing_support
