#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace namescore {
namespace {

struct SplitCase {
  std::string raw;
  std::vector<std::string> arguments;  // from argument 0 on; then all empty
};

class CommandLineArgumentTest : public testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineArgumentTest, Splits) {
  const SplitCase& c = GetParam();
  for (int i = 0; i < 6; ++i) {
    const std::string expected =
        i < static_cast<int>(c.arguments.size()) ? c.arguments[i] : "";
    EXPECT_EQ(CommandLineArgument(c.raw, i), expected)
        << "argument " << i << " of [" << c.raw << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineArgumentTest,
    testing::Values(
        SplitCase{"", {}}, SplitCase{"   \t ", {}},
        SplitCase{"prog dir set.txt out.txt",
                  {"prog", "dir", "set.txt", "out.txt"}},
        // Every byte from 1 to 32 separates.
        SplitCase{"prog\x01"
                  "a\x1F"
                  "b\x0B"
                  "c\td\ne",
                  {"prog", "a", "b", "c", "d", "e"}},
        SplitCase{"  prog   a  ", {"prog", "a"}},
        // An empty pair of quotes is no argument.
        SplitCase{"prog dir \"\" set out", {"prog", "dir", "set", "out"}},
        SplitCase{"prog \"\"\"\" dir", {"prog", "dir"}},
        SplitCase{"prog \"\"", {"prog"}},
        // ... but inside an argument it joins what stands around it.
        SplitCase{"prog a\"\"b", {"prog", "ab"}},
        SplitCase{"prog \"\"a", {"prog", "a"}},
        // Quotes open and close anywhere in an argument.
        SplitCase{"prog \"my dir\" s", {"prog", "my dir", "s"}},
        SplitCase{"prog a\"b c\"d e", {"prog", "ab cd", "e"}},
        SplitCase{"prog ab\"c d\"", {"prog", "abc d"}},
        // An unterminated quote runs to the end of the text.
        SplitCase{"prog \"a b c", {"prog", "a b c"}},
        SplitCase{"prog \"", {"prog"}},
        // No escape: a backslash before a quote is ordinary and the quote
        // still closes.
        SplitCase{"prog \"C:\\My Dir\\\" s.txt r.txt",
                  {"prog", "C:\\My Dir\\", "s.txt", "r.txt"}},
        SplitCase{"prog a\\\"b c\"", {"prog", "a\\b c"}},
        // Bytes from 128 up are ordinary.
        SplitCase{"prog \xC8\xE2\xE0\xED \xFF\xA0",
                  {"prog", "\xC8\xE2\xE0\xED", "\xFF\xA0"}},
        // An unquoted program path with a blank splits in two.
        SplitCase{"C:\\Program Files\\namescore.exe dir s r",
                  {"C:\\Program", "Files\\namescore.exe", "dir", "s", "r"}},
        SplitCase{"\"C:\\Program Files\\namescore.exe\" dir",
                  {"C:\\Program Files\\namescore.exe", "dir"}}));

// A double-byte code page whose lead byte 0x81 takes the next byte with it,
// even a quote or a blank.
std::size_t NextDoubleByteCharacter(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  if (static_cast<unsigned char>(text[pos]) == 0x81 && pos + 1 < text.size()) {
    return pos + 2;
  }
  return pos + 1;
}

TEST(CommandLineArgumentTest, TestsWholeCharactersOfTheCodePage) {
  const std::string raw = "prog a\x81\"b c \"x\x81 y\"";
  EXPECT_EQ(CommandLineArgument(raw, 1, NextDoubleByteCharacter), "a\x81\"b");
  EXPECT_EQ(CommandLineArgument(raw, 2, NextDoubleByteCharacter), "c");
  EXPECT_EQ(CommandLineArgument(raw, 3, NextDoubleByteCharacter), "x\x81 y");
  // The same bytes split differently one byte at a time.
  EXPECT_EQ(CommandLineArgument(raw, 1),
            "a\x81"
            "b c x\x81");
}

}  // namespace
}  // namespace namescore
