#include "textfile/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/memory_env.h"
#include "textfile/io_error.h"

namespace namescore {
namespace {

using testing_support::MemoryEnv;

// Reads `data` as the list phase does: an end-of-file test before each
// record, then two lines without a test between them.
std::vector<std::pair<std::string, std::string>> ReadRecords(
    const std::string& data) {
  MemoryEnv env;
  env.files["list"] = data;
  TextFile file(&env);
  file.Bind("list");
  file.OpenForReading();
  std::vector<std::pair<std::string, std::string>> records;
  while (!file.AtEnd()) {
    std::string id, name;
    file.ReadLine(&id);
    file.ReadLine(&name);
    records.emplace_back(id, name);
    if (records.size() > 1000) break;
  }
  EXPECT_EQ(TakePendingIoError(), 0);
  return records;
}

struct LineCase {
  std::string data;
  std::vector<std::pair<std::string, std::string>> records;
};

class LineRulesTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineRulesTest, ReadsRecords) {
  EXPECT_EQ(ReadRecords(GetParam().data), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LineRulesTest,
    testing::Values(
        LineCase{"", {}},
        LineCase{"\x1A"
                 "1\r\nA\r\n",
                 {}},
        LineCase{"1\r\nAnn\r\n", {{"1", "Ann"}}},
        LineCase{"1\r\nAnn", {{"1", "Ann"}}},
        LineCase{"1\nAnn\n2\nBob\n", {{"1", "Ann"}, {"2", "Bob"}}},
        // An odd number of lines: the last name is empty.
        LineCase{"1\r\nA\r\n2\r\n", {{"1", "A"}, {"2", ""}}},
        // Two line ends in a row at the end: one more, empty record.
        LineCase{"1\r\nA\r\n\r\n", {{"1", "A"}, {"", ""}}},
        // A lone CR after the last line end is one more record too.
        LineCase{"1\r\nA\r\n\r", {{"1", "A"}, {"", ""}}},
        // A lone CR vanishes; LF CR is a line end and a dropped CR.
        LineCase{"1\r\nA\rB\r\n", {{"1", "AB"}}},
        LineCase{"1\n\rA\n\r", {{"1", "A"}, {"", ""}}},
        // Byte 26 ends the data wherever it stands.
        LineCase{"1\r\nAn\x1Ang\r\n2\r\nB\r\n", {{"1", "An"}}},
        LineCase{"1\x1A\r\nA\r\n", {{"1", ""}}},
        // Empty lines pair like any other.
        LineCase{"\r\n\r\n1\r\nA\r\n", {{"", ""}, {"1", "A"}}},
        // Every other byte is kept.
        LineCase{std::string("\xEF\xBB\xBF"
                             "1\r\n\0\t \xC8\xFF \r\n",
                             14),
                 {{"\xEF\xBB\xBF"
                   "1",
                   std::string("\0\t \xC8\xFF ", 6)}}}));

TEST(LineRulesTest, LongLinesAreReadWhole) {
  for (std::size_t length : {127u, 128u, 129u, 255u, 256u, 5000u, 3000000u}) {
    const std::string id(length, 'i');
    const std::string name(length, 'n');
    const auto records = ReadRecords(id + "\r\n" + name + "\n");
    ASSERT_EQ(records.size(), 1u) << length;
    EXPECT_EQ(records[0].first, id);
    EXPECT_EQ(records[0].second, name);
  }
}

// Line ends and the end-of-data byte at every offset, so at every place in
// an eight-byte word and in a 128-byte block, among bytes that differ from
// them by one bit or lie next to them.
TEST(LineRulesTest, StopsAreFoundAtEveryOffsetAmongTheirNeighbours) {
  for (const char filler : {'\0', '\t', '\v', '\f', '\x0E', '\x19', '\x1B',
                            '\x8A', '\x8D', '\x9A', '\xFF', 'a'}) {
    std::string data;
    std::vector<std::pair<std::string, std::string>> expected;
    for (std::size_t length = 0; length <= 40; ++length) {
      const std::string id(length, filler);
      const std::string name(40 - length, filler);
      data += id + "\r\n" + name + "\n";
      expected.emplace_back(id, name);
    }
    EXPECT_EQ(ReadRecords(data), expected) << static_cast<int>(filler);
    // Byte 26 first ends the data before any record.
    for (std::size_t length = 1; length <= 140; ++length) {
      const std::string before(length, filler);
      EXPECT_EQ(
          ReadRecords(before + "\x1A" + before + "\r\n"),
          (std::vector<std::pair<std::string, std::string>>{{before, ""}}))
          << static_cast<int>(filler) << " " << length;
    }
  }
}

TEST(TextFileTest, FetchesBlocksOf128Bytes) {
  MemoryEnv env;
  env.files["f"] = std::string(300, 'x');
  TextFile file(&env);
  file.Bind("f");
  file.OpenForReading();
  EXPECT_TRUE(env.read_sizes.empty()) << "opening fetches nothing";
  std::string line;
  file.ReadLine(&line);
  EXPECT_EQ(line.size(), 300u);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.AtEnd());
  // Three blocks and the one fetch that meets the end; never again after it.
  EXPECT_EQ(env.read_sizes, (std::vector<uint32_t>{128, 128, 128, 128}));
}

struct SettingsCase {
  std::string data;
  std::string list_name;
  std::string reference;
  int32_t scan_limit;
  int32_t pending;
};

class SettingsReadTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsReadTest, ReadsTwoLinesAndANumber) {
  const SettingsCase& c = GetParam();
  MemoryEnv env;
  env.files["s"] = c.data;
  TextFile file(&env);
  file.Bind("s");
  file.OpenForReading();
  std::string list_name, reference;
  file.ReadLine(&list_name);
  file.ReadLine(&reference);
  const int32_t scan_limit = file.ReadInteger();
  EXPECT_EQ(TakePendingIoError(), c.pending);
  EXPECT_EQ(list_name, c.list_name);
  EXPECT_EQ(reference, c.reference);
  if (c.pending == 0) {
    EXPECT_EQ(scan_limit, c.scan_limit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsReadTest,
    testing::Values(
        SettingsCase{"list\r\nRef\r\n10\r\n", "list", "Ref", 10, 0},
        SettingsCase{"", "", "", 0, 0},
        SettingsCase{"list\r\nRef\r\n", "list", "Ref", 0, 0},
        SettingsCase{"list\r\nRef\r\n\r\n", "list", "Ref", 0, 0},
        SettingsCase{"list\r\nRef\r\n\r\n7\r\n", "list", "Ref", 7, 0},
        SettingsCase{"l \r\nR\r\n 12 words\r\n99\r\n", "l ", "R", 12, 0},
        SettingsCase{"l\nR\n\t\x01\x1F 12\x7F\n", "l", "R", 0, 106},
        SettingsCase{"l\nR\n12abc\n", "l", "R", 0, 106},
        SettingsCase{"l\nR\n1e3\n", "l", "R", 0, 106},
        SettingsCase{"l\nR\n12,5\n", "l", "R", 0, 106},
        SettingsCase{"l\nR\n$1F\n", "l", "R", 31, 0},
        SettingsCase{"l\nR\nx1f\n", "l", "R", 31, 0},
        SettingsCase{"l\nR\n0X1F\n", "l", "R", 31, 0},
        SettingsCase{"l\nR\n-$10\n", "l", "R", -16, 0},
        SettingsCase{"l\nR\n$FFFFFFFF\n", "l", "R", -1, 0},
        SettingsCase{"l\nR\n2147483647\n", "l", "R", 2147483647, 0},
        SettingsCase{"l\nR\n-2147483648\n", "l", "R", INT32_MIN, 0},
        SettingsCase{"l\nR\n2147483648\n", "l", "R", 0, 106},
        // The field is cut after 32 bytes: forty zeros and a 5 read as 0.
        SettingsCase{"l\nR\n" + std::string(40, '0') + "5\n", "l", "R", 0, 0},
        // The data end at byte 26, also while the number is sought.
        SettingsCase{"l\nR\n\x1A"
                     "5\n",
                     "l", "R", 0, 0},
        SettingsCase{"l\nR\n5\x1A"
                     "5\n",
                     "l", "R", 5, 0},
        SettingsCase{"l\nR\n7", "l", "R", 7, 0},
        // Fields at the very end of the data, the longest included, and one
        // whose last byte is the last byte of the first block.
        SettingsCase{"l\nR\n-", "l", "R", 0, 106},
        SettingsCase{"l\nR\n0x", "l", "R", 0, 106},
        SettingsCase{"l\nR\n$", "l", "R", 0, 106},
        SettingsCase{"l\nR\n" + std::string(31, '0') + "7", "l", "R", 7, 0},
        SettingsCase{"l\nR\n" + std::string(31, '0') + "-", "l", "R", 0, 106},
        SettingsCase{"l\nR\n" + std::string(30, '0') + "0x", "l", "R", 0, 106},
        SettingsCase{"l\nR\n" + std::string(31, '0') + "7\n", "l", "R", 7, 0},
        SettingsCase{
            "l\n" + std::string(93, 'R') + "\n" + std::string(31, '0') + "9",
            "l", std::string(93, 'R'), 9, 0}));

TEST(TextFileTest, ReadIntegerSkipsTheRestOfItsLineOnly) {
  MemoryEnv env;
  env.files["s"] = "12 rest\r\nnext\r\n";
  TextFile file(&env);
  file.Bind("s");
  file.OpenForReading();
  EXPECT_EQ(file.ReadInteger(), 12);
  std::string line;
  file.ReadLine(&line);
  EXPECT_EQ(line, "next");

  // After a field that is no number the rest of its line goes as well.
  env.files["t"] = std::string(40, '9') + "x tail\nnext\n";
  file.Bind("t");
  file.OpenForReading();
  file.ReadInteger();
  EXPECT_EQ(TakePendingIoError(), 106);
  file.ReadLine(&line);
  EXPECT_EQ(line, "next");
}

// A settings line 3 that is a lone sign, a lone prefix or a sign and a
// prefix reads 0 with code 106, however the field ends; no field takes the
// digits that come after the byte that ends it.
TEST(TextFileTest, ANumberFieldEndsAtTheFirstByteUpTo32) {
  struct Field {
    std::string bytes;
    int32_t value;
    int32_t code;
  };
  const std::vector<Field> fields = {
      {"+", 0, 106},  {"-", 0, 106},   {"$", 0, 106},  {"x", 0, 106},
      {"X", 0, 106},  {"0x", 0, 106},  {"0X", 0, 106}, {"+$", 0, 106},
      {"-x", 0, 106}, {"-0x", 0, 106}, {"7", 7, 0},    {"-$1", -1, 0}};
  const std::vector<std::string> ends = {
      " ", "\t", "\r\n", "\n", std::string(1, '\0'), "\x1A", "\x01", "\r"};
  for (const Field& field : fields) {
    for (const std::string& end : ends) {
      SCOPED_TRACE("field " + field.bytes + ", end byte " +
                   std::to_string(static_cast<unsigned char>(end[0])));
      MemoryEnv env;
      env.files["s"] = "l\r\nR\r\n" + field.bytes + end + "5\r\n6\r\n";
      TextFile file(&env);
      file.Bind("s");
      file.OpenForReading();
      std::string line;
      file.ReadLine(&line);
      file.ReadLine(&line);
      EXPECT_EQ(file.ReadInteger(), field.value);
      EXPECT_EQ(TakePendingIoError(), field.code);
      // The rest of the field's line goes with it, the next line stays.
      file.ReadLine(&line);
      EXPECT_EQ(line, end == "\x1A" ? "" : end.back() == '\n' ? "5" : "6");
    }
  }
}

TEST(TextFileTest, OutputLeavesInBlocksOf128Bytes) {
  MemoryEnv env;
  TextFile file(&env);
  file.Bind("r");
  file.CreateForWriting();
  file.WriteLine(std::string(98, 'a'));  // 100 bytes with the line end
  EXPECT_TRUE(env.files["r"].empty());
  file.WriteLine(std::string(198, 'b'));  // 300 bytes in all
  EXPECT_EQ(env.files["r"].size(), 256u);
  file.WriteInteger(-42);
  file.Close();
  EXPECT_EQ(TakePendingIoError(), 0);
  EXPECT_EQ(env.files["r"], std::string(98, 'a') + "\r\n" +
                                std::string(198, 'b') + "\r\n-42\r\n");
  EXPECT_EQ(env.write_sizes, (std::vector<uint32_t>{128, 128, 49}));
}

TEST(TextFileTest, CharacterDeviceGetsEveryLineAtItsEnd) {
  MemoryEnv env;
  env.character_devices.insert("con");
  TextFile file(&env);
  file.Bind("con");
  file.CreateForWriting();
  file.WriteLine("one");
  EXPECT_EQ(env.files["con"], "one\r\n");
  file.WriteLine(std::string(200, 'x'));
  file.Close();
  EXPECT_EQ(env.write_sizes, (std::vector<uint32_t>{5, 128, 74}));
}

TEST(TextFileTest, UnknownKindIsReleasedWith105) {
  MemoryEnv env;
  env.unknown_kinds.insert("odd");
  TextFile file(&env);
  file.Bind("odd");
  file.CreateForWriting();
  EXPECT_EQ(TakePendingIoError(), 105);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(env.open_handles(), 0u);
}

TEST(TextFileTest, FailedBlockIsDroppedAndTheRestOfTheTextNotTaken) {
  MemoryEnv env;
  env.fault = [](MemoryEnv::Call call, int) {
    return call == MemoryEnv::Call::kWrite ? 112 : 0;
  };
  TextFile file(&env);
  file.Bind("r");
  file.CreateForWriting();
  file.WriteLine(std::string(300, 'x'));
  EXPECT_EQ(TakePendingIoError(), 112);
  env.fault = nullptr;
  file.WriteLine("z");
  file.Close();
  EXPECT_EQ(env.files["r"], "z\r\n");
}

TEST(TextFileTest, FailedFinalWriteKeepsTheFileOpen) {
  MemoryEnv env;
  TextFile file(&env);
  file.Bind("r");
  file.CreateForWriting();
  file.WriteLine("abc");
  env.fault = [](MemoryEnv::Call call, int) {
    return call == MemoryEnv::Call::kWrite ? 112 : 0;
  };
  file.Close();
  EXPECT_EQ(TakePendingIoError(), 112);
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(env.open_handles(), 1u);
  env.fault = nullptr;
  file.Close();
  EXPECT_EQ(TakePendingIoError(), 0);
  EXPECT_EQ(env.files["r"], "abc\r\n");
}

TEST(TextFileTest, FailedReleaseStillCloses) {
  MemoryEnv env;
  env.files["f"] = "x";
  env.fault = [](MemoryEnv::Call call, int) {
    return call == MemoryEnv::Call::kClose ? 6 : 0;
  };
  TextFile file(&env);
  file.Bind("f");
  file.OpenForReading();
  file.Close();
  EXPECT_EQ(TakePendingIoError(), 6);
  EXPECT_FALSE(file.is_open());
}

TEST(TextFileTest, FailedFetchEndsLikeTheEndOfData) {
  MemoryEnv env;
  env.files["f"] = std::string(128, 'a') + "bc\r\nnext\r\n";
  env.fault = [](MemoryEnv::Call call, int n) {
    return call == MemoryEnv::Call::kRead && n == 3 ? 23 : 0;
  };
  TextFile file(&env);
  file.Bind("f");
  file.OpenForReading();
  std::string line;
  file.ReadLine(&line);
  EXPECT_EQ(line, std::string(128, 'a'));
  EXPECT_EQ(TakePendingIoError(), 23);

  env.fault = [](MemoryEnv::Call call, int) {
    return call == MemoryEnv::Call::kRead ? 23 : 0;
  };
  TextFile other(&env);
  other.Bind("f");
  other.OpenForReading();
  EXPECT_TRUE(other.AtEnd());
  EXPECT_EQ(TakePendingIoError(), 23);
}

// A number whose first block ends inside or right after its field, the
// next fetch failing for good: the failure ends the whole operation, and
// the operation's last failure is the one left pending.
TEST(TextFileTest, FailedFetchEndsTheNumberAndLeavesItsLastFailure) {
  struct Case {
    std::string data;
    int32_t pending;
  };
  const Case cases[] = {
      // The bad field "1a" is cut by the failure: 106 comes last.
      {std::string(126, ' ') + "1abc\r\n", 106},
      // "12" is whole only in the next block: the failure is all there is.
      {std::string(126, ' ') + "12\r\n", 23},
      // After 32 bytes the field ends unseen; skipping its line fails last.
      {std::string(96, ' ') + std::string(31, '0') + "x5\r\n", 23},
  };
  for (const Case& c : cases) {
    MemoryEnv env;
    env.files["f"] = c.data;
    int reads = 0;
    env.fault = [&reads](MemoryEnv::Call call, int) {
      return call == MemoryEnv::Call::kRead && ++reads > 1 ? 23 : 0;
    };
    TextFile file(&env);
    file.Bind("f");
    file.OpenForReading();
    file.ReadInteger();
    EXPECT_EQ(TakePendingIoError(), c.pending) << c.data;
    EXPECT_EQ(reads, 2) << "nothing is fetched after the failed fetch";
  }
}

TEST(TextFileTest, FailedOpenLeavesTheVariableClosed) {
  MemoryEnv env;
  TextFile file(&env);
  file.Bind("missing");
  file.OpenForReading();
  EXPECT_EQ(TakePendingIoError(), 2);
  EXPECT_FALSE(file.is_open());
}

}  // namespace
}  // namespace namescore
