/*
 * Builds one fixed table of whole-program scenarios, each pairing the input files of a run with
 * the result file, exit code and error report expected from it. Rows go through one of two
 * helpers, which fill in what successful or failing runs have in common, so a row states little
 * more than what makes it special. Optional file contents separate a file that does not exist from
 * one that exists but is empty.
 */
#include "file_cases.h"

namespace namescore::testing_support {
namespace {

// Three lines: the list file's name without its .txt, the name to score against, and the scan
// limit.
const std::string kSettings = "list\r\nabcde\r\n10\r\n";

// The expected exit code is 0 with no report, and no earlier result exists. A row that names
// another list file must pass its settings too, since those come first among the defaults.
FileCase Success(std::string name, std::string list, std::string result,
                 std::string settings = kSettings,
                 std::string list_file = "list.txt") {
  // The values are positional and several neighbours are strings, so a swapped pair could still
  // compile.
  return FileCase{std::move(name),
                  std::move(settings),
                  std::move(list_file),
                  std::move(list),
                  std::nullopt,
                  std::move(result),
                  0,
                  "",
                  ""};
}

// Passing nullopt for the settings or the list means that file is absent, as in
// MissingSettingsFile. The list is stored as list.txt, so settings that get as far as opening it
// must name "list".
FileCase Failure(std::string name, std::optional<std::string> settings,
                 std::optional<std::string> list,
                 std::optional<std::string> result, std::string report_class,
                 std::string report_message) {
  // Rows repeat this earlier text as their expected result to show that the failure left the file
  // untouched; change both together.
  return FileCase{std::move(name),
                  std::move(settings),
                  "list.txt",
                  std::move(list),
                  "earlier result\r\n",
                  std::move(result),
                  1,
                  std::move(report_class),
                  std::move(report_message)};
}

std::string AllBytesName() {
  std::string name;
  for (int byte = 0; byte < 256; ++byte) {
    // Leaves 253 of the 256 values, NUL included. CR and LF would disturb the line structure, and
    // byte 26 ends the input, as Byte26InsideAName shows.
    if (byte != '\r' && byte != '\n' && byte != 26)
      name += static_cast<char>(byte);
  }
  return name;
}

}  // namespace

const std::vector<FileCase>& FileCases() {
  // Built on the first call, which must come after kSettings is constructed. Literals are split
  // after \x1A because a hex escape would swallow a following digit or letter such as 1 or c. Text
  // containing NUL needs an explicit length, or it would stop at that byte.
  static const std::vector<FileCase> cases = {
      Success("EmptyList", "", ""),
      Success("ListStartingWithByte26",
              "\x1A"
              "1\r\nabcde\r\n",
              ""),
      Success("OneRecord", "1\r\nabcde\r\n", "1\r\nabcde\r\n100\r\n"),
      Success("NoFinalLineEnd", "1\r\nabcde", "1\r\nabcde\r\n100\r\n"),
      Success("OddNumberOfLines", "1\r\nabcde\r\n2\r\n",
              "1\r\nabcde\r\n100\r\n2\r\n\r\n0\r\n"),
      Success("EmptyLineAfterTheLastName", "1\r\nabcd\r\n\r\n",
              "1\r\nabcd\r\n80\r\n\r\n\r\n0\r\n"),
      Success("LoneCrAtTheEnd", "1\r\nabcde\r\n\r",
              "1\r\nabcde\r\n100\r\n\r\n\r\n0\r\n"),
      Success("LfCrLineEnds", "1\n\rabcde\n\r2\n\rabcd\n",
              "1\r\nabcde\r\n100\r\n2\r\nabcd\r\n80\r\n"),
      Success("LoneCrInsideAName", "1\r\nab\rcde\r\n", "1\r\nabcde\r\n100\r\n"),
      Success("Byte26InsideAName",
              "1\r\nab\x1A"
              "cde\r\n2\r\nabcde\r\n",
              "1\r\nab\r\n40\r\n"),
      Success("Byte26InsideAnIdentifier", "1\x1A\r\nabcde\r\n2\r\nx\r\n",
              "1\r\n\r\n0\r\n"),
      Success("Utf8ByteOrderMark",
              "\xEF\xBB\xBF"
              "1\r\nabcde\r\n",
              "\xEF\xBB\xBF"
              "1\r\nabcde\r\n100\r\n"),
      Success("BlanksAndTabsAreWrittenButNotScored", "1\r\n \tABCDE\t \r\n",
              "1\r\n \tABCDE\t \r\n100\r\n", "list\r\n \t abcde \r\n10\r\n"),
      Success("EveryByteValueIsKept",
              std::string("\x80\xFF\x00\x01\r\n", 6) + AllBytesName() + "\r\n",
              std::string("\x80\xFF\x00\x01\r\n", 6) + AllBytesName() +
                  "\r\n0\r\n"),
      Success(
          "CyrillicCapitalsFold",
          "7\r\n\xC8\xC2\xC0\xCD\xCE\xC2\r\n8\r\n\xC8\xE2\xC0\xED\xCE\xE2\r\n",
          "7\r\n\xC8\xC2\xC0\xCD\xCE\xC2\r\n87\r\n8\r\n\xC8\xE2\xC0\xED\xCE\xE2"
          "\r\n87\r\n",
          "list\r\n\xE8\xE2\xE0\xED\xEE\xE2\r\n10\r\n"),
      Success("SettingsOfTwoLinesScoreZero", "1\r\nabcde\r\n",
              "1\r\nabcde\r\n0\r\n", "list\r\nabcde"),
      Success("ScanLimitOnALaterLine", "1\r\nghij\r\n", "1\r\nghij\r\n20\r\n",
              "list\r\nabcdefghij\r\n\r\n 7 is the limit\r\n99\r\n"),
      Success("HexadecimalScanLimit", "1\r\nghij\r\n", "1\r\nghij\r\n80\r\n",
              "list\r\nabcdefghij\r\n$A\r\n"),
      Success("EmptyListNameMeansDotTxt", "1\r\nabcde\r\n",
              "1\r\nabcde\r\n100\r\n", "\r\nabcde\r\n10\r\n", ".txt"),
      Success("ListNameKeepsItsBlanks", "1\r\nabcde\r\n",
              "1\r\nabcde\r\n100\r\n", "my list \r\nabcde\r\n10\r\n",
              "my list .txt"),
      Success("LongLines",
              std::string(5000, 'i') + "\r\n" + std::string(3000, 'a') + "\r\n",
              std::string(5000, 'i') + "\r\n" + std::string(3000, 'a') +
                  "\r\n3\r\n",
              "list\r\nbbbbba\r\n10\r\n"),
      Failure("MissingSettingsFile", std::nullopt, "1\r\nabcde\r\n",
              "earlier result\r\n", "EInOutError", "File not found."),
      Failure("BadScanLimit", "list\r\nabcde\r\n12abc\r\n", "1\r\nabcde\r\n",
              "earlier result\r\n", "EInOutError", "Invalid numeric input."),
      Failure("ScanLimitOutOfRange", "list\r\nabcde\r\n2147483648\r\n",
              "1\r\nabcde\r\n", "earlier result\r\n", "EInOutError",
              "Invalid numeric input."),
      Failure("MissingListFile", kSettings, std::nullopt, "earlier result\r\n",
              "Exception", "File not found   name=\"\"."),
  };
  // The table lives until the program exits, so callers may keep references to its rows.
  return cases;
}

}  // namespace namescore::testing_support
