// Whole-program tests: the built binary on real files in temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "file_cases.h"
#include "support/fifo_run.h"
#include "support/file_case_files.h"
#include "support/namescore_checks.h"
#include "support/report.h"
#include "support/run_program.h"
#include "support/scoped_dir.h"

namespace namescore::testing_support {
namespace {

// Each FileCase becomes a test of its own, so one failing case does not hide the others.
class FileCaseTest : public testing::TestWithParam<FileCase> {};

TEST_P(FileCaseTest, Runs) {
  const FileCase& c = GetParam();
  ScopedDir dir;
  WriteFileCase(c, dir);

  const ProgramResult result = RunIn(dir);

  if (c.exit_code == 0) {
    ExpectSuccess(result);
  } else {
    ExpectReport(result, c.report_class, c.report_message);
  }
  // The files are compared after a failure too, because a case also fixes what a failed run leaves
  // in the result file.
  ExpectFileCaseFiles(c, dir);
}

INSTANTIATE_TEST_SUITE_P(Shared, FileCaseTest, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& param) {
                           // The test framework takes only letters, digits and underscores here,
                           // and the names must be unique, so both rules bind the name of every
                           // FileCase.
                           return param.param.name;
                         });

// The settings name the list without its extension: "list" stands for list.txt.
const std::string kSettings = "list\r\nabcde\r\n10\r\n";
const std::string kList = "1\r\nabcde\r\n2\r\nabcd\r\n";
// Each record gives three lines: identifier, name and score. The name equal to the reference
// scores 100, the one lacking its last letter 80.
const std::string kResult = "1\r\nabcde\r\n100\r\n2\r\nabcd\r\n80\r\n";

TEST(CommandLineTest, EmptyArgumentIsNoArgument) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", kList);
  // The empty string is skipped rather than counted, so set.txt still acts as the second argument
  // and out.txt as the third.
  ExpectSuccess(RunNamescore({dir.path(), "", "set.txt", "out.txt"}));
  EXPECT_EQ(dir.Read("out.txt"), kResult);
}

TEST(CommandLineTest, FourthArgumentHasNoEffect) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", kList);
  ExpectSuccess(
      RunNamescore({dir.path(), "set.txt", "out.txt", "extra.txt", "more"}));
  EXPECT_EQ(dir.Read("out.txt"), kResult);
  EXPECT_FALSE(dir.Exists("extra.txt"));
}

TEST(CommandLineTest, DirectoryWithBlanksAndTrailingSeparator) {
  ScopedDir dir;
  std::filesystem::create_directory(dir / "my dir");
  dir.Write("my dir/set.txt", kSettings);
  dir.Write("my dir/list.txt", kList);
  // A trailing separator gives two in a row, which the system takes.
  ExpectSuccess(RunNamescore({dir / "my dir/", "set.txt", "out.txt"}));
  EXPECT_EQ(dir.Read("my dir/out.txt"), kResult);
}

TEST(CommandLineTest, BackslashesInArgumentsSeparateDirectories) {
  ScopedDir dir;
  std::filesystem::create_directory(dir / "sub");
  // The list name inside the settings goes through the same conversion: the file holds sub\list,
  // which must lead to sub/list.txt.
  dir.Write("sub/set.txt", "sub\\list\r\nabcde\r\n10\r\n");
  dir.Write("sub/list.txt", kList);
  ExpectSuccess(RunNamescore({dir.path(), "sub\\set.txt", "sub\\out.txt"}));
  EXPECT_EQ(dir.Read("sub/out.txt"), kResult);
}

TEST(ResultFileTest, NamingTheSettingsFileReplacesItWithTheResults) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", kList);
  // This can only work if the settings are completely read before the result file is emptied.
  ExpectSuccess(RunNamescore({dir.path(), "set.txt", "set.txt"}));
  EXPECT_EQ(dir.Read("set.txt"), kResult);
}

TEST(ResultFileTest, NamingTheListFileFailsAndLeavesItUnchanged) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", kList);
  // The list is still open when the result file is to be created, so the run is refused. No record
  // has been read by then, hence the empty name.
  ExpectReport(RunNamescore({dir.path(), "set.txt", "list.txt"}), "Exception",
               "I/O error 32   name=\"\".");
  EXPECT_EQ(dir.Read("list.txt"), kList);
}

TEST(ResultFileTest, ANewFileGetsTheUsualModeAndAnOldOneKeepsItsOwn) {
  for (const mode_t mask : {022, 077, 002}) {
    ScopedDir dir;
    dir.Write("set.txt", kSettings);
    dir.Write("list.txt", kList);
    // The mask belongs to the whole process and is inherited by the program. It is put back right
    // after the run, before any check can leave the test early.
    const mode_t old_mask = umask(mask);
    const ProgramResult result = RunIn(dir);
    umask(old_mask);
    ExpectSuccess(result);
    struct stat status;
    ASSERT_EQ(stat((dir / "out.txt").c_str(), &status), 0);
    // For example, mask 022 gives 0644 and mask 077 gives 0600.
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << "umask " << mask;
  }
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", kList);
  dir.Write("out.txt", "earlier");
  // Under the mask 077 used below, a newly created file could not get 0604, so finding that mode
  // afterwards shows that the old file was kept and not replaced.
  chmod((dir / "out.txt").c_str(), 0604);
  // As root, the old file belongs to somebody else, and stays theirs.
  const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
  const gid_t group = geteuid() == 0 ? 65534 : getegid();
  ASSERT_EQ(chown((dir / "out.txt").c_str(), owner, group), 0);
  const mode_t old_mask = umask(077);
  const ProgramResult result = RunIn(dir);
  umask(old_mask);
  ExpectSuccess(result);
  struct stat status;
  ASSERT_EQ(stat((dir / "out.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_EQ(status.st_gid, group);
  EXPECT_EQ(dir.Read("out.txt"), kResult);
}

TEST(ResultFileTest, CharacterDeviceReceivesTheResults) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  dir.Write("list.txt", kList);
  std::filesystem::create_symlink("/dev/null", dir / "out.txt");
  ExpectSuccess(RunIn(dir));
}

TEST(ResultFileTest, OnlyWholeBlocksReachTheFileWhileItIsOpen) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  FifoRun run(dir, "out.txt");
  // Each record gives exactly 100 bytes of results.
  const std::string record = "id\r\n" + std::string(91, 'n') + "\r\n";
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(run.Send(record));
    // The sizes are 4 for the identifier line, 93 for the name line and 3 for the score line.
    expected += "id\r\n" + std::string(91, 'n') + "\r\n0\r\n";
  }
  ASSERT_EQ(expected.size(), 300u);
  // Of the 300 bytes, two blocks of 128 are full; the other 44 stay in the program until it closes
  // the file.
  ASSERT_TRUE(WaitForSize(dir / "out.txt", 256));
  // Give the run time to write more, if it (wrongly) would.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(dir.Read("out.txt"), expected.substr(0, 256));
  EXPECT_EQ(run.Finish().exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), expected);
}

TEST(ResultFileTest, ResultHeldByAnotherRunFailsWithoutEmptyingIt) {
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  FifoRun first(dir, "out.txt");
  const std::string record = "id\r\n" + std::string(250, 'n') + "\r\n";
  ASSERT_TRUE(first.Send(record));
  // Once these bytes are there, the first run surely has the result file open, so the second
  // cannot get ahead of it.
  ASSERT_TRUE(WaitForSize(dir / "out.txt", 256));

  // The second run reads its list from a plain file.
  dir.Write("set2.txt", "list2\r\nabcde\r\n10\r\n");
  // A list of its own leaves out.txt as the only file over which the two runs can clash.
  dir.Write("list2.txt", kList);
  ExpectReport(RunNamescore({dir.path(), "set2.txt", "out.txt"}), "Exception",
               "I/O error 32   name=\"\".");
  // The size is unchanged, so the second run was refused before it could empty the file.
  EXPECT_EQ(dir.Read("out.txt").size(), 256u);
  EXPECT_EQ(first.Finish().exit_code, 0);
  // The record gives 4 + 252 + 3 = 259 bytes; the last 3, its score line, arrive only at the
  // close.
  EXPECT_EQ(dir.Read("out.txt").size(), 259u);
}

}  // namespace
}  // namespace namescore::testing_support
