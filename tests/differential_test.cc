// A random differential test of the whole program: thousands of generated
// settings and list files go through the built binary, and its result file,
// exit code and report must match, byte for byte, a model of the rules
// written here from the rules alone (support/model_rules.h and the literal
// scorer), not from the program's code.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/literal_similarity.h"
#include "support/model_rules.h"
#include "support/report.h"
#include "support/run_program.h"
#include "support/scoped_dir.h"
#include "support/shown_bytes.h"

namespace namescore::testing_support {
namespace {

// One generated run of `namescore <dir> set.txt out.txt`.
struct Case {
  // No value means that RunBinary writes no settings file at all, which is a different case from
  // an empty one.
  std::optional<std::string> settings;
  std::string list_file;  // the list file's name in <dir>
  std::optional<std::string> list;
  // What out.txt holds before the run. A failing run must leave it as it was, and a normal run
  // must replace it whole.
  std::optional<std::string> earlier_result;
};

// Filled in by Model and by RunBinary, then compared field by field. The two counts come from
// Model alone and only feed the closing summary.
struct Outcome {
  int exit_code = 0;
  std::string report_class;    // empty after a normal run
  std::string report_message;  // the report's second line
  std::optional<std::string> result;
  int records = 0;         // in the model: records written
  int scored_records = 0;  // ... of which scored above 0
};

// What the rules say the run gives.
Outcome Model(const Case& c) {
  // The order of the three checks decides which error wins when several apply: a missing settings
  // file, then a bad number, then a missing list. Each returns the earlier result, since nothing
  // may be written before all three have passed.
  if (!c.settings)
    return {1, "EInOutError", "File not found.", c.earlier_result};
  ModelReader settings(ModelData(*c.settings));
  const std::string list_name = settings.ReadLine();
  const std::string reference = settings.ReadLine();
  const std::optional<int32_t> scan_limit = settings.ReadNumber();
  if (!scan_limit) {
    return {1, "EInOutError", "Invalid numeric input.", c.earlier_result};
  }
  // The names must match byte for byte, blanks and letter case included, so "LIST" in the settings
  // does not find list.txt.
  if (!c.list || c.list_file != list_name + ".txt") {
    return {1, "Exception", "File not found   name=\"\".", c.earlier_result};
  }
  ModelReader list(ModelData(*c.list));
  Outcome outcome;
  std::string result;
  // The end is tested only before an id, so a list that stops right after an id still gives a full
  // record of three lines.
  while (!list.AtEnd()) {
    const std::string id = list.ReadLine();
    const std::string name = list.ReadLine();
    // Trimming is for the score alone; the id and the name go into the result just as they were
    // read.
    const int32_t score = LiteralSimilarityScore(ModelTrim(reference),
                                                 ModelTrim(name), *scan_limit);
    result += id + "\r\n" + name + "\r\n" + std::to_string(score) + "\r\n";
    ++outcome.records;
    if (score > 0) ++outcome.scored_records;
  }
  // A list without records gives an empty result, not an absent one: the file must exist with no
  // bytes, even over an earlier result.
  outcome.result = result;
  return outcome;
}

// Makes cases from a seed: bytes of every value, every line-end form, byte
// 26, numbers in every syntax and invalid ones, long lines.
class Generator {
 public:
  // Everything is drawn from this one stream, so adding, removing or moving a single draw changes
  // the rest of the case made from the same seed.
  explicit Generator(uint64_t seed) : random_(seed) {}

  // The reference is drawn first and given to both files, so that the list can hold near copies of
  // the very name the settings ask for.
  Case Make() {
    Case c;
    const std::string list_name = Pick(kListNames);
    std::string reference = Reference();
    if (Chance(3)) {
      c.settings = std::nullopt;
    } else {
      c.settings = Settings(list_name, reference);
    }
    c.list_file = list_name + ".txt";
    // The list is still written, under a name the settings do not give. The run should then fail,
    // and RunBinary still checks that this file is unchanged.
    if (Chance(4)) c.list_file = "other.txt";
    c.list = List(reference);
    if (Chance(50)) c.earlier_result = Text(40);
    return c;
  }

 private:
  static constexpr const char* kListNames[] = {
      "list", "my list", " list ", "LIST", "list.v2", "", "\xF1\xEF\xE8\xF1"};
  static constexpr const char* kReferences[] = {
      "Ivan Petrov",      "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2",
      "abcdefghij",       "  Anna-Maria de la Cruz\t",
      "\xA8\xEB\xEA\xE0", "aabb"};

  // Gives 0 to n - 1; n must not be 0, as the remainder would then be undefined.
  uint64_t Below(uint64_t n) { return random_() % n; }
  bool Chance(int percent) {
    return Below(100) < static_cast<uint64_t>(percent);
  }
  template <typename T, std::size_t N>
  std::string Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

  // Weighted so that structure turns up often in random text: 35% letters from a short set, 10%
  // blanks, 5% CR, 3% LF, 1% byte 26 and 8% from 0xC0 up. The remaining 38% can be any byte, zero
  // included.
  char Byte() {
    const uint64_t kind = Below(100);
    if (kind < 35) return "abcdeIVANPetrov"[Below(15)];
    if (kind < 45) return " \t"[Below(2)];
    if (kind < 50) return '\r';
    if (kind < 53) return '\n';
    if (kind < 54) return '\x1A';
    if (kind < 62) return static_cast<char>(0xC0 + Below(64));
    return static_cast<char>(Below(256));
  }

  // About one text in twenty has 200 to 3199 bytes whatever the usual length is, so long lines
  // turn up in every field built from Text or Value.
  std::size_t Length(std::size_t usual) {
    if (Chance(5)) return 200 + Below(3000);
    if (Chance(10)) return Below(300);
    return Below(usual + 1);
  }

  std::string Text(std::size_t usual) {
    std::string text;
    const std::size_t length = Length(usual);
    for (std::size_t i = 0; i < length; ++i) text += Byte();
    return text;
  }

  // A value without line ends, byte 26 or CR unless asked for.
  std::string Value(std::size_t usual) {
    std::string text = Text(usual);
    std::string clean;
    for (char c : text) {
      // Bytes are dropped after the length was drawn, so a value can come out shorter than that,
      // or empty. About one CR in five stays.
      if (c == '\n' || c == '\x1A' || (c == '\r' && !Chance(20))) continue;
      clean += c;
    }
    return clean;
  }

  // CR LF is listed twice, so it is picked one time in three and each other form one time in six.
  std::string LineEnd() {
    static constexpr const char* kEnds[] = {"\r\n", "\r\n",   "\n",
                                            "\n\r", "\r\r\n", "\n\r\r"};
    return Pick(kEnds);
  }

  std::string WithCrs(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (Chance(10)) out += '\r';
      out += c;
    }
    return out;
  }

  std::string Reference() {
    if (Chance(60)) return Pick(kReferences);
    if (Chance(10)) return std::string(250 + Below(20), 'a');
    return Value(30);
  }

  // A near copy of `text`: letters in the other case, bytes changed,
  // removed or added, blanks around it.
  std::string Mutate(std::string text) {
    // No edits are made one time in four, which keeps exact copies in the mix. The loop stops once
    // the text is empty, because Below(0) has no meaning.
    const uint64_t edits = Below(4);
    for (uint64_t e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = Below(text.size());
      switch (Below(4)) {
        case 0: {
          // Unsigned, because where char is signed a byte such as 0xE0 is negative and would fail
          // the comparisons below.
          unsigned char c = static_cast<unsigned char>(text[at]);
          // The two cases lie 0x20 apart in both ranges: 'a' (0x61) becomes 'A' (0x41), and 0xE0
          // becomes 0xC0. Other bytes stay as they are.
          if ((c >= 'a' && c <= 'z') || c >= 0xE0)
            c = c - 0x20;
          else if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c < 0xE0))
            c += 0x20;
          text[at] = static_cast<char>(c);
          break;
        }
        case 1:
          text[at] = Byte();
          break;
        case 2:
          // erase stops at the end of the text, so a count that reaches past it is harmless.
          text.erase(at, 1 + Below(3));
          break;
        default:
          // The byte may be an LF or byte 26, which can split the name and shift the id and name
          // pairs after it. The expectation still holds, since Model reads the same finished
          // bytes.
          text.insert(at, 1, Byte());
      }
    }
    if (Chance(20)) text = " \t"[Below(2)] + text + std::string(Below(3), ' ');
    return text;
  }

  // Out of 16 draws on average, 10 are plain numbers from 0 to 299, one is from the fixed list,
  // two are decimal, two carry a hexadecimal prefix and one is junk.
  std::string NumberField() {
    static constexpr const char* kFixed[] = {
        "2147483647", "2147483648", "-2147483648", "-2147483649", "$FFFFFFFF",
        "$100000000", "-$80000000", "-0x80000000", "0XfFfFfFfF",  "x7FFFFFFF",
        "-$FFFFFFFF", "12abc",      "1e3",         "12,5",        "+",
        "-",          "$",          "0x",          "+-1",         "$-1",
        "--1",        "0x$1",       "1.5",         "x",           "0",
        "-0",         "+7",         "007",         "0x0x1",       "\xB9\x31",
        "1\xFF",      "99999999999"};
    static constexpr const char* kPrefixes[] = {"$", "x", "X", "0x", "0X"};
    const uint64_t kind = Below(16);
    if (kind < 10) return std::to_string(Below(300));
    if (kind < 11) return Pick(kFixed);
    std::string sign = Chance(30) ? (Chance(50) ? "-" : "+") : "";
    std::string zeros(Chance(20) ? Below(40) : 0, '0');
    if (kind < 13) {
      // The random shift spreads the values over all magnitudes, from 64 bits down to 0 or -1. A
      // negative value brings its own minus, so with a sign or zeros in front, invalid forms such
      // as "+-5" or "00-5" arise too.
      return sign + zeros +
             std::to_string(static_cast<int64_t>(random_()) >> Below(64));
    }
    if (kind < 15) {
      std::string digits;
      // Up to ten digits, where 32 bits hold eight, so overflow is covered as well as values that
      // fit.
      const uint64_t count = 1 + Below(10);
      for (uint64_t i = 0; i < count; ++i)
        digits += "0123456789abcdefABCDEF"[Below(22)];
      return sign + Pick(kPrefixes) + zeros + digits;
    }
    std::string junk;
    const uint64_t count = 1 + Below(40);
    // Bytes 33 to 255 hold no blank, line end or byte 26, so the junk stays one unbroken field.
    for (uint64_t i = 0; i < count; ++i)
      junk += static_cast<char>(33 + Below(223));
    return junk;
  }

  std::string Settings(const std::string& list_name, std::string& reference) {
    std::string settings = WithCrs(list_name) + LineEnd();
    settings += WithCrs(reference) + LineEnd();
    if (Chance(15)) {  // the number further down
      const uint64_t lines = 1 + Below(4);
      for (uint64_t i = 0; i < lines; ++i) {
        // Each extra line holds up to two copies of one byte no greater than a space. The zero
        // byte gets in because the string is built from a count and a character, not from a C
        // string.
        settings +=
            std::string(Below(3), " \t\x01\x1F\0"[Below(5)]) + LineEnd();
      }
    }
    if (Chance(10)) settings += std::string(Below(4), " \t\0"[Below(3)]);
    settings += NumberField();
    if (Chance(30)) settings += std::string(1, " \t\r"[Below(3)]) + Value(10);
    settings += LineEnd();
    if (Chance(30)) settings += Text(20);
    // The cut can fall anywhere, so the number, the reference or the whole content may be gone.
    if (Chance(5)) settings.resize(Below(settings.size() + 1));
    if (Chance(4)) settings.insert(Below(settings.size() + 1), 1, '\x1A');
    // Replaces all that was built above: only the list's name is kept, and random bytes stand
    // where the reference and number would be.
    if (Chance(3)) settings = WithCrs(list_name) + LineEnd() + Text(60);
    return settings;
  }

  std::string List(const std::string& reference) {
    if (Chance(5)) return Text(200);
    std::string list;
    if (Chance(3)) list += "\xEF\xBB\xBF";
    // 10% of these lists are empty, 9% have 20 to 49 records, and the rest have 0 to 7.
    const uint64_t records = Chance(10)   ? 0
                             : Chance(10) ? 20 + Below(30)
                                          : Below(8);
    for (uint64_t r = 0; r < records; ++r) {
      list += (Chance(70) ? std::to_string(1000 + r) : Value(12)) + LineEnd();
      list += Chance(70) ? Mutate(reference) : Value(40);
      // The last record goes without its line end in four lists out of ten, so that a list ending
      // in the middle of a line is tested too.
      if (r + 1 < records || Chance(60)) list += LineEnd();
    }
    if (Chance(10)) list += Pick({"\r\n", "\r", "\n\r", "\r\n\r\n", " "});
    if (Chance(5)) list.insert(Below(list.size() + 1), 1, '\x1A');
    return list;
  }

  std::string Pick(std::initializer_list<const char*> items) {
    return *(items.begin() + Below(items.size()));
  }

  std::mt19937_64 random_;
};

// Each call works in its own ScopedDir, which lets the test's threads run the program at the same
// time. Findings that have no field in Outcome are appended to *problem.
Outcome RunBinary(const Case& c, std::string* problem) {
  ScopedDir dir;
  if (c.settings) dir.Write("set.txt", *c.settings);
  if (c.list) dir.Write(c.list_file, *c.list);
  if (c.earlier_result) dir.Write("out.txt", *c.earlier_result);
  const ProgramResult result =
      RunProgram({NamescoreBinary(), dir.path(), "set.txt", "out.txt"});

  Outcome outcome;
  outcome.exit_code = result.exit_code;
  if (dir.Exists("out.txt")) outcome.result = dir.Read("out.txt");
  if (!result.standard_output.empty()) *problem += "standard output written; ";
  // With nothing on standard error the class and message stay empty, which is what Model gives for
  // a normal run.
  if (!result.standard_error.empty()) {
    const Report report = ParseStandardErrorReport(result.standard_error);
    if (!report.well_formed || report.title != "Application Error" ||
        report.module != "namescore" || !report.rest.empty()) {
      *problem += "malformed report: " + result.standard_error + "; ";
    }
    outcome.report_class = report.class_name;
    outcome.report_message = report.message_line;
  }
  if (c.settings && dir.Read("set.txt") != *c.settings) {
    *problem += "settings file changed; ";
  }
  if (c.list && dir.Read(c.list_file) != *c.list)
    *problem += "list file changed; ";
  return outcome;
}

std::string Shown(const std::optional<std::string>& bytes) {
  if (!bytes) return "(none)";
  std::string shown = ShownBytes(std::string_view(*bytes).substr(0, 400));
  if (bytes->size() > 400)
    shown += "...(" + std::to_string(bytes->size()) + " bytes)";
  return shown;
}

// strtoull gives 0 for text that does not start with a number, so the fallback serves only when
// the variable is not set.
uint64_t FromEnvironment(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(DifferentialTest, GeneratedRunsMatchTheModel) {
  const uint64_t seed =
      FromEnvironment("NAMESCORE_DIFFERENTIAL_SEED", 20261222);
  const uint64_t cases = FromEnvironment("NAMESCORE_DIFFERENTIAL_CASES", 4000);
  // hardware_concurrency may return 0 when the count is not known; the minimum of two still gives
  // workers.
  const unsigned threads = std::max(2u, std::thread::hardware_concurrency());

  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> failures{0};
  std::atomic<uint64_t> kinds[4] = {};  // normal, settings, number, list
  std::atomic<uint64_t> records{0};
  std::atomic<uint64_t> scored_records{0};
  std::mutex report_mutex;
  std::vector<std::string> reports;

  auto work = [&] {
    // The atomic increment hands each index to one thread only, with no lock.
    for (uint64_t index = next++; index < cases; index = next++) {
      // A case depends on the seed and its index, not on the thread that ran it, so the two
      // numbers in a report are enough to make it again.
      const Case c = Generator(seed * 1000003 + index).Make();
      const Outcome expected = Model(c);
      records += static_cast<uint64_t>(expected.records);
      scored_records += static_cast<uint64_t>(expected.scored_records);
      std::string problem;
      const Outcome actual = RunBinary(c, &problem);
      if (expected.exit_code == 0)
        ++kinds[0];
      else if (expected.report_message == "File not found.")
        ++kinds[1];
      else if (expected.report_class == "EInOutError")
        ++kinds[2];
      else
        ++kinds[3];
      if (actual.exit_code != expected.exit_code) problem += "exit code; ";
      if (actual.report_class != expected.report_class) problem += "class; ";
      if (actual.report_message != expected.report_message)
        problem += "message; ";
      if (actual.result != expected.result) problem += "result file; ";
      if (problem.empty()) continue;
      // Every failure is counted but only the first five are described; the value returned by the
      // atomic increment decides which, so this needs no lock.
      if (++failures > 5) continue;
      const std::lock_guard<std::mutex> lock(report_mutex);
      reports.push_back(
          "case " + std::to_string(index) + " (seed " + std::to_string(seed) +
          "): " + problem + "\n  settings: " + Shown(c.settings) + "\n  list " +
          c.list_file + ": " + Shown(c.list) + "\n  expected: exit " +
          std::to_string(expected.exit_code) + " " + expected.report_class +
          " " + expected.report_message +
          "\n    result: " + Shown(expected.result) + "\n  actual: exit " +
          std::to_string(actual.exit_code) + " " + actual.report_class + " " +
          actual.report_message + "\n    result: " + Shown(actual.result));
    }
  };
  std::vector<std::thread> workers;
  // Each thread gets a copy of the lambda, but its captures are references, so all of them share
  // the counters and the report list.
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
  // All threads must have ended before the reports are read below, as that is done without the
  // mutex.
  for (std::thread& worker : workers) worker.join();

  for (const std::string& report : reports) ADD_FAILURE() << report;
  EXPECT_EQ(failures.load(), 0u);
  std::printf(
      "[ differential ] %llu cases (seed %llu): %llu normal runs, %llu "
      "without a settings file, %llu with a bad number, %llu without the "
      "list file; %llu records, %llu of them scored above 0\n",
      static_cast<unsigned long long>(cases),
      static_cast<unsigned long long>(seed),
      static_cast<unsigned long long>(kinds[0].load()),
      static_cast<unsigned long long>(kinds[1].load()),
      static_cast<unsigned long long>(kinds[2].load()),
      static_cast<unsigned long long>(kinds[3].load()),
      static_cast<unsigned long long>(records.load()),
      static_cast<unsigned long long>(scored_records.load()));
}

}  // namespace
}  // namespace namescore::testing_support
