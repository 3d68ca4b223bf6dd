// Start-up that fails: the program's allocations before the run begins fail
// one at a time (a preloaded malloc), and each such run ends in the last
// resort, never in a signal; once the platform layer is there, its report
// follows the terminal rules and waits for Enter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "support/run_program.h"
#include "support/sanitized.h"
#include "support/scoped_dir.h"
#include "support/shown_bytes.h"
#include "support/terminal_session.h"

namespace namescore::testing_support {
namespace {

TEST(StartUpFailureTest, EachFailedAllocationEndsInTheLastResort) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's malloc comes first";
  ScopedDir dir;
  dir.Write("set.txt", "list\r\nabcde\r\n10\r\n");
  dir.Write("list.txt", "1\r\nabcde\r\n");
  const std::regex report(
      "Error\r\nRuntime error 203 at [0-9A-F]{8,16}\r\n(\\[Press Enter\\])?");
  int last_resorts = 0;
  int waiting = 0;  // of the last resorts since the first that waited
  for (int failing = 1;; ++failing) {
    ASSERT_LT(failing, 1000) << "start-up never got through";
    TerminalSession session([&] {
      const std::string binary = NamescoreBinary();
      const std::string number =
          "NAMESCORE_FAILING_MALLOC=" + std::to_string(failing);
      const std::string preload =
          std::string("LD_PRELOAD=") + NAMESCORE_FAILING_MALLOC_PRELOAD;
      char* const argv[] = {const_cast<char*>(binary.c_str()),
                            const_cast<char*>(dir.path().c_str()),
                            const_cast<char*>("set.txt"),
                            const_cast<char*>("out.txt"), nullptr};
      char* const envp[] = {const_cast<char*>(number.c_str()),
                            const_cast<char*>(preload.c_str()), nullptr};
      execve(binary.c_str(), argv, envp);
    });
    ASSERT_GT(session.pid(), 0);
    const std::string shown = session.ReadUntil("[Press Enter]");
    if (shown.find("Runtime error") == std::string::npos) {
      // The run began: its own error report, for the allocation that failed.
      EXPECT_NE(shown.find("Out of memory"), std::string::npos)
          << failing << ": " << ShownBytes(shown);
      break;
    }
    std::smatch match;
    ASSERT_TRUE(std::regex_match(shown, match, report))
        << failing << ": " << ShownBytes(shown);
    ++last_resorts;
    if (match[1].matched) {
      ++waiting;
      ASSERT_TRUE(session.WaitsForInput()) << failing;
      session.Type("\n");
    } else {
      // Before the platform layer is made, the report goes to standard
      // error as it is; never once a report has waited.
      EXPECT_EQ(waiting, 0) << failing;
    }
    EXPECT_EQ(session.ReadToEnd(), "") << failing;
    EXPECT_EQ(session.ExitCode(), 203) << failing;
  }
  // The two pre-made failure objects are made after the platform layer.
  EXPECT_GE(waiting, 2) << last_resorts << " last resorts";
}

}  // namespace
}  // namespace namescore::testing_support
