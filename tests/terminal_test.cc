// The error report on a terminal: control bytes are shown escaped and the
// report waits for Enter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_exit.h"
#include "support/run_program.h"
#include "support/scoped_dir.h"
#include "support/shown_bytes.h"
#include "support/terminal_session.h"

namespace namescore::testing_support {
namespace {

TEST(TerminalReportTest, EscapesControlBytesAndWaitsForEnter) {
  ScopedDir dir;
  dir.Write("set.txt", "list\r\nabcde\r\n10\r\n");
  dir.Write("list.txt", "1\r\n\x1B]0;owned\x07\x1B[2J\x7F!\r\n");
  std::filesystem::create_symlink("/dev/full", dir / "out.txt");

  TerminalSession session([&] {
    const std::string binary = NamescoreBinary();
    execl(binary.c_str(), binary.c_str(), dir.path().c_str(), "set.txt",
          "out.txt", static_cast<char*>(nullptr));
  });
  ASSERT_GT(session.pid(), 0);
  const std::string shown = session.ReadUntil("[Press Enter]");
  EXPECT_NE(shown.find("Application Error\r\nException Exception in module "
                       "namescore at "),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("I/O error 112   name=\"\\x1B]0;owned\\x07\\x1B[2J"
                       "\\x7F!\".\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find('\x1B'), std::string::npos);

  // Still waiting for the acknowledgement.
  ASSERT_TRUE(session.WaitsForInput());
  session.Type("\r\n");
  EXPECT_EQ(session.ExitCode(), 1);
}

// The message line that a terminal shows for the record name "<" byte ">":
// the list file's rules first (LF ends the name, CR is dropped, 26 ends the
// data), then the report's (the message ends at a NUL), then the
// terminal's: 0x00-0x1F and 0x7F as \xNN, every other byte as it is.
std::string MessageShownOnTerminal(unsigned char byte) {
  const std::string head = "I/O error 112   name=\"<";
  if (byte == 0) return head + ".";
  if (byte == '\n' || byte == 26) return head + "\".";
  if (byte == '\r') return head + ">\".";
  if (byte < 0x20 || byte == 0x7F) {
    static const char kHex[] = "0123456789ABCDEF";
    return head + "\\x" + kHex[byte >> 4] + kHex[byte & 0xF] + ">\".";
  }
  return head + static_cast<char>(byte) + ">\".";
}

// Every byte value in a record name, one run each: the report on the
// terminal holds exactly the title, the escaped text and the prompt, and
// nothing follows until Enter has been typed.
TEST(TerminalReportTest, ShowsEveryByteByTheTerminalRulesThenThePrompt) {
  ScopedDir dir;
  dir.Write("set.txt", "list\r\nabcde\r\n10\r\n");
  std::filesystem::create_symlink("/dev/full", dir / "out.txt");
  const std::string head =
      "Application Error\r\nException Exception in module namescore at ";
  for (int value = 0; value < 256; ++value) {
    const unsigned char byte = static_cast<unsigned char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    dir.Write("list.txt",
              "1\r\n<" + std::string(1, static_cast<char>(byte)) + ">\r\n");
    TerminalSession session([&] {
      const std::string binary = NamescoreBinary();
      execl(binary.c_str(), binary.c_str(), dir.path().c_str(), "set.txt",
            "out.txt", static_cast<char*>(nullptr));
    });
    ASSERT_GT(session.pid(), 0);
    const std::string shown = session.ReadUntil("[Press Enter]");
    const std::string tail =
        ".\r\n" + MessageShownOnTerminal(byte) + "\r\n[Press Enter]";
    ASSERT_EQ(shown.size(), head.size() + 8 + tail.size()) << ShownBytes(shown);
    EXPECT_EQ(shown.substr(0, head.size()), head) << ShownBytes(shown);
    EXPECT_EQ(
        shown.substr(head.size(), 8).find_first_not_of("0123456789ABCDEF"),
        std::string::npos)
        << ShownBytes(shown);
    EXPECT_EQ(shown.substr(head.size() + 8), tail) << ShownBytes(shown);
    ASSERT_TRUE(session.WaitsForInput());
    session.Type("\n");
    EXPECT_EQ(session.ReadToEnd(), "");
    EXPECT_EQ(session.ExitCode(), 1);
  }
}

// The wait takes the typed bytes one by one and ends at the first LF only.
TEST(TerminalReportTest, OnlyEnterEndsTheWait) {
  ScopedDir dir;
  TerminalSession session([&] {
    const std::string binary = NamescoreBinary();
    execl(binary.c_str(), binary.c_str(), dir.path().c_str(), "none.txt",
          "out.txt", static_cast<char*>(nullptr));
  });
  ASSERT_GT(session.pid(), 0);
  const std::string shown = session.ReadUntil("[Press Enter]");
  const std::string end = "File not found.\r\n[Press Enter]";
  EXPECT_TRUE(shown.size() > end.size() &&
              shown.compare(shown.size() - end.size(), end.size(), end) == 0)
      << ShownBytes(shown);
  ASSERT_TRUE(session.WaitsForInput());
  const std::string typed = std::string("y \r\x1B\x04", 5) + '\0';
  const long reads = session.ReadCalls();
  session.Type(typed);
  EXPECT_TRUE(session.WaitsForInput(reads + static_cast<long>(typed.size())));
  session.Type("\n");
  EXPECT_EQ(session.ReadToEnd(), "");
  EXPECT_EQ(session.ExitCode(), 1);
}

TEST(TerminalReportTest, AFailedReadEndsTheWait) {
  ScopedDir dir;
  TerminalSession session([&] {
    // The run goes into a background group of the terminal's session and
    // ignores SIGTTIN, so its read of the terminal fails (EIO).
    const pid_t run = fork();
    if (run == 0) {
      setpgid(0, 0);
      signal(SIGTTIN, SIG_IGN);
      const std::string binary = NamescoreBinary();
      execl(binary.c_str(), binary.c_str(), dir.path().c_str(), "none.txt",
            "out.txt", static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(WaitForExitCode(run) == 1 ? 0 : 1);
  });
  ASSERT_GT(session.pid(), 0);
  EXPECT_NE(session.ReadUntil("[Press Enter]").find("File not found."),
            std::string::npos);
  EXPECT_EQ(session.ExitCode(), 0);
}

TEST(TerminalReportTest, PipeGetsTheBytesUnchangedAndNoPrompt) {
  ScopedDir dir;
  dir.Write("set.txt", "list\r\nabcde\r\n10\r\n");
  dir.Write("list.txt", "1\r\n\x1B[2J\r\n");
  std::filesystem::create_symlink("/dev/full", dir / "out.txt");
  const ProgramResult result =
      RunProgram({NamescoreBinary(), dir.path(), "set.txt", "out.txt"});
  EXPECT_EQ(result.exit_code, 1);
  const std::string tail = "I/O error 112   name=\"\x1B[2J\".\r\n";
  ASSERT_GE(result.standard_error.size(), tail.size());
  EXPECT_EQ(
      result.standard_error.substr(result.standard_error.size() - tail.size()),
      tail);
}

}  // namespace
}  // namespace namescore::testing_support
