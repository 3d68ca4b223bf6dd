#include "textfile/number_syntax.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace namescore {
namespace {

struct NumberCase {
  std::string field;
  std::optional<int32_t> value;
};

class ParseNumberFieldTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberFieldTest, Parses) {
  // The field fills a heap block of exactly its size, so that a sanitized
  // build sees any byte read past its end.
  const std::string& field = GetParam().field;
  const std::unique_ptr<char[]> exact(new char[field.size()]);
  std::memcpy(exact.get(), field.data(), field.size());
  EXPECT_EQ(ParseNumberField(std::string_view(exact.get(), field.size())),
            GetParam().value)
      << "field: " << field;
}

// 31 zeros and `end`: a field of the longest length that ends in `end`.
std::string Longest(const std::string& end) {
  return std::string(32 - end.size(), '0') + end;
}

const std::optional<int32_t> kFails = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseNumberFieldTest,
    testing::Values(
        NumberCase{"12", 12}, NumberCase{"+7", 7}, NumberCase{"-0", 0},
        NumberCase{"007", 7}, NumberCase{"$1A", 26}, NumberCase{"x10", 16},
        NumberCase{"X10", 16}, NumberCase{"0X1f", 31}, NumberCase{"0x1F", 31},
        NumberCase{"$1F", 31}, NumberCase{"x1f", 31}, NumberCase{"-$10", -16},
        NumberCase{"-0x10", -16}, NumberCase{"+$10", 16},
        NumberCase{"$FFFFFFFF", -1}, NumberCase{"$80000000", INT_MIN},
        NumberCase{"-$80000000", INT_MIN}, NumberCase{"-$FFFFFFFF", 1},
        NumberCase{"$000000000000FFFFFFFF", -1},
        NumberCase{"2147483647", INT_MAX}, NumberCase{"-2147483648", INT_MIN},
        NumberCase{"0000000000000000000000000000042", 42}, NumberCase{"0", 0},
        NumberCase{"0x0", 0},
        // "0x" needs digits; "0" followed by "x" is not a decimal number.
        NumberCase{"0x", kFails}, NumberCase{"2147483648", kFails},
        NumberCase{"-2147483649", kFails}, NumberCase{"99999999999", kFails},
        NumberCase{"$100000000", kFails}, NumberCase{"12abc", kFails},
        NumberCase{"1e3", kFails}, NumberCase{"12,5", kFails},
        NumberCase{"1.5", kFails}, NumberCase{"+", kFails},
        NumberCase{"-", kFails}, NumberCase{"$", kFails},
        NumberCase{"x", kFails}, NumberCase{"+-1", kFails},
        NumberCase{"--1", kFails}, NumberCase{"$-1", kFails},
        NumberCase{"0x-1", kFails}, NumberCase{"$G", kFails},
        NumberCase{"", kFails},
        NumberCase{"\xB9"
                   "1",
                   kFails},
        NumberCase{"1\xB9", kFails}, NumberCase{"0$1", kFails},
        // The longest fields, ending in a sign, a prefix or one digit.
        NumberCase{Longest("+"), kFails}, NumberCase{Longest("-"), kFails},
        NumberCase{Longest("$"), kFails}, NumberCase{Longest("x"), kFails},
        NumberCase{Longest("0x"), kFails}, NumberCase{Longest("7"), 7},
        NumberCase{"-0x", kFails}, NumberCase{"-$", kFails},
        NumberCase{"-7", -7}, NumberCase{"7", 7}));

// The parser sees exactly the field, even where the buffer it is given goes
// on with a byte that would make a number of it: a lone sign, a lone prefix
// or a sign and a prefix never matches, and a number keeps its own value.
TEST(ParseNumberFieldEdgeTest, NeverLooksPastTheField) {
  const std::vector<NumberCase> fields = {
      {"+", kFails},
      {"-", kFails},
      {"$", kFails},
      {"x", kFails},
      {"X", kFails},
      {"0x", kFails},
      {"0X", kFails},
      {"+$", kFails},
      {"-$", kFails},
      {"+x", kFails},
      {"-X", kFails},
      {"+0x", kFails},
      {"-0X", kFails},
      {"0", 0},
      {"-0", 0},
      {"7", 7},
      {"-7", -7},
      {"$A", 10},
      {"x1", 1},
      {"-0x1", -1},
      {"+$FFFFFFF", 0xFFFFFFF},
      {"214748364", 214748364},
  };
  const std::string followers = "$xX0123456789";
  for (const NumberCase& field : fields) {
    for (const char follower : followers) {
      const std::string buffer = field.field + follower;
      EXPECT_EQ(
          ParseNumberField(std::string_view(buffer.data(), field.field.size())),
          field.value)
          << "field " << field.field << " followed by " << follower;
    }
  }
}

TEST(FormatDecimalTest, ShortestForm) {
  char buffer[12];
  EXPECT_EQ(FormatDecimal(0, buffer), "0");
  EXPECT_EQ(FormatDecimal(7, buffer), "7");
  EXPECT_EQ(FormatDecimal(100, buffer), "100");
  EXPECT_EQ(FormatDecimal(-42, buffer), "-42");
  EXPECT_EQ(FormatDecimal(INT_MAX, buffer), "2147483647");
  EXPECT_EQ(FormatDecimal(INT_MIN, buffer), "-2147483648");
}

}  // namespace
}  // namespace namescore
