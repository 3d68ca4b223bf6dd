// The raw command line built from the arguments POSIX hands over splits
// back into exactly those arguments.
#include "platform/posix/raw_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/command_line.h"

namespace namescore {
namespace {

TEST(BuildCommandLineTest, EachEntryStaysOneArgument) {
  const std::vector<std::vector<std::string>> cases = {
      {"prog", "dir", "set", "out"},
      {"/usr/bin/name score", "my dir", "s s", "\t"},
      {"prog", "", "set", "out"},
      {"prog", "a\"b", "\"", "c\"\"d", "\"lead", "trail\""},
      {"prog", "\\", "a\\", "\xC8\xFF", "x\x01y"},
  };
  for (const std::vector<std::string>& argv : cases) {
    const std::string raw = BuildCommandLine(argv);
    std::vector<std::string> expected;
    for (const std::string& entry : argv) {
      std::string value;
      for (char c : entry) {
        if (c != '"') value += c;
      }
      // An entry with nothing left in it is no argument.
      if (!value.empty()) expected.push_back(value);
    }
    for (int i = 0; i < static_cast<int>(expected.size()) + 2; ++i) {
      const std::string want = i < static_cast<int>(expected.size())
                                   ? expected[static_cast<std::size_t>(i)]
                                   : "";
      EXPECT_EQ(CommandLineArgument(raw, i), want) << raw << " #" << i;
    }
  }
}

}  // namespace
}  // namespace namescore
