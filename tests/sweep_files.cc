/*
 * Builds the input files of sweep runs together with the result expected from them. MakeSweepRun
 * composes the settings, the list and the result from the same records; the three functions after
 * it each build one fixed run on first use and return that same object from then on.
 */
#include "sweep_files.h"

#include <string_view>

#include "support/literal_similarity.h"

namespace namescore::testing_support {
namespace {

// The cast keeps bytes from 128 on from counting as negative and being cut. Text made up of blanks
// alone becomes empty.
std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

SweepRun MakeSweepRun(
    const std::string& reference, int32_t scan_limit,
    const std::vector<std::pair<std::string, std::string>>& records) {
  SweepRun run;
  // The number stands after blank lines that run into a second block.
  std::string blank_lines;
  // Twenty times 6 bytes make 120, so with the reference "Anna Maria" the number starts at byte
  // 140 of the settings.
  for (int i = 0; i < 20; ++i) blank_lines += "\r\n \t\r\n";
  run.files.settings = "list\r\n" + reference + "\r\n" + blank_lines + "  " +
                       std::to_string(scan_limit) +
                       " is the limit\r\nnever read\r\n";
  // The optional must hold a string before the loop appends through it.
  run.files.list = "";
  run.files.earlier_result = "an earlier result\r\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [id, name] = records[i];
    *run.files.list += id + "\r\n" + name;
    // The last name gets no line end in the list, though it has one in the result.
    if (i + 1 < records.size()) *run.files.list += "\r\n";
    run.names.push_back(name);
    run.result += id + "\r\n" + name + "\r\n" +
                  std::to_string(LiteralSimilarityScore(
                      Trimmed(reference), Trimmed(name), scan_limit)) +
                  "\r\n";
    // result.substr(0, result_end[i]) is thus the output for records 0 to i.
    run.result_end.push_back(run.result.size());
  }
  return run;
}

const SweepRun& TheSweepRun() {
  static const SweepRun run = MakeSweepRun(
      "  Ivan Petrovich Sidorov-Smirnov ", 40,
      {
          {"1001", "Ivan Petrov"},
          {"1002", "ivan petrovich sidorov-smirnov"},
          {"identifier-of-record-1003", "Sidorov-Smirnov, Ivan Petrovich"},
          {"1004", std::string(300, 'v') + " Ivan"},
          {"1005", ""},
          {"1006", "Petr Ivanovich Smirnov-Sidorov, the younger one"},
          {"1007", "I. P. Sidorov"},
          {"1008", "ivan petrovich sidorov-smirnov (duplicate entry, kept)"},
          {"1009", "\tIvan\tPetrovich\t"},
          {"1010", "Smirnov"},
          {"1011", "Ivan Petrovich Sidorov-Smirnov"},
          {"1012", "last one, no line end after it"},
      });
  return run;
}

// Lines end at multiples of 128: the second id's line ends with byte 255, and the CR and LF of the
// second name are bytes 383 and 384, on either side of an edge. The CR LF added last brings the
// list to 640 bytes, 5 times 128.
const SweepRun& BlockEndsAtLineEdgesRun() {
  static const SweepRun run = [] {
    SweepRun made = MakeSweepRun(
        "Anna Maria", 10,
        {
            {"1", std::string(123, 'n')},                    // bytes 0-127
            {std::string(126, 'i'), std::string(127, 'm')},  // 128-384
            {"3", "Anna " + std::string(195, 'a')},          // 385-589
            {"4", "Maria Anna, " + std::string(33, 'x')},    // 590-639
        });
    *made.files.list += "\r\n";
    return made;
  }();
  return run;
}

// Here the multiples of 128 fall within lines: 128 in the second id, 256 in the second name, and
// 384 on the CR right after the third id's 88 letters.
const SweepRun& BlockEndsInsideLinesRun() {
  static const SweepRun run = MakeSweepRun(
      "Anna Maria", 10,
      {
          {"1", "Anna " + std::string(110, 'a')},             // bytes 0-119
          {"identifier-of-record-2", std::string(150, 'm')},  // 120-295
          {std::string(88, 'i'), "Maria"},                    // 296-392
          {"4", "Maria Anna"},
      });
  return run;
}

// The first bar splits, so the text may hold more of them but the title none.
Report ParseShownReport(const std::string& shown) {
  const std::size_t bar = shown.find('|');
  if (bar == std::string::npos) return Report{};
  return ParseReport(shown.substr(0, bar), shown.substr(bar + 1));
}

}  // namespace namescore::testing_support
