// The Windows build under Wine: namescore.exe started by the driver with
// exact raw command lines, its error reports read off the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file_cases.h"
#include "support/file_case_files.h"
#include "support/report.h"
#include "support/scoped_dir.h"
#include "win32/driver_client.h"
#include "win32/wine_session.h"

namespace namescore::testing_support {

// Cases show as their names in test output.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

namespace {

namespace fs = std::filesystem;

// Three lines: the list, which the tests lay out as list.txt, the reference text and a number.
// HexPrefixWithoutDigits replaces the last one to provoke a numeric error.
const std::string kSettings = "list\r\nabcde\r\n10\r\n";
// Each record takes two lines, an id and a name. The result repeats both and adds the score, 100
// for the name equal to the reference and 80 for the one that lacks a letter.
const std::string kList = "1\r\nabcde\r\n2\r\nabcd\r\n";
const std::string kResult = "1\r\nabcde\r\n100\r\n2\r\nabcd\r\n80\r\n";
// Stands in out.txt before each scenario, so finding it afterwards shows that the run left the
// file alone.
const std::string kEarlierResult = "earlier result\r\n";

WineSession& Session() { return WineSession::Get(); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Win(const std::string& linux_path) {
  return WineSession::WindowsPath(linux_path);
}

// `target` as a Windows path relative to the folder `from`.
std::string WinRelative(const std::string& target, const std::string& from) {
  // With /dev/full as target and /tmp/a as the folder this yields ..\..\dev\full, which needs no
  // drive letter.
  std::string path = fs::relative(target, from).string();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Runs namescore.exe on a raw command line of its own quoted path followed
// by `arguments` exactly as they stand; `dir` first goes to the user that
// the session runs Windows programs as.
DriverResult RunIn(const ScopedDir& dir, const std::string& arguments,
                   DriverRequest request = {}) {
  // Files have to be laid out before this call, since those added later keep the test process as
  // their owner.
  Session().HandOver(dir.path());
  request.command_line = Quoted(Win(Session().program()));
  // Nothing is quoted or escaped here, so a test decides on every character after the program's
  // path.
  if (!arguments.empty()) request.command_line += " " + arguments;
  return RunDriver(request);
}

// The usual three arguments: the directory, then the settings file and the result file inside it.
std::string StandardArguments(const ScopedDir& dir) {
  return Quoted(Win(dir.path())) + " set.txt out.txt";
}

void ExpectSuccess(const DriverResult& result) {
  // A fatal check in a helper leaves only the helper, so the calling test still goes on to compare
  // its files.
  ASSERT_TRUE(result.complete) << result.output;
  EXPECT_TRUE(result.boxes.empty()) << result.output;
  EXPECT_EQ(result.strays, 0);
  EXPECT_TRUE(result.foreign_windows.empty()) << result.output;
  EXPECT_EQ(result.exit_code, 0);
}

// Checks the one error report of a failed run, its text whole apart from
// the address digits, and returns the address.
std::string ExpectReport(const DriverResult& result,
                         const std::string& class_name,
                         const std::string& message_line) {
  EXPECT_TRUE(result.complete) << result.output;
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.strays, 0);
  // No crash dialog or debugger prompt of the platform's.
  EXPECT_TRUE(result.foreign_windows.empty()) << result.output;
  // Without exactly one box there is no report to take apart. The empty string returned then is no
  // address, and a caller that goes on to use the address has to check for it.
  if (result.boxes.size() != 1) {
    ADD_FAILURE() << "expected one message box:\n" << result.output;
    return "";
  }
  const DriverBox& box = result.boxes[0];
  EXPECT_EQ(box.title, "Application Error");
  EXPECT_EQ(box.icon, "stop");
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.ok);
  EXPECT_TRUE(box.alive);
  EXPECT_EQ(box.others, 0);
  // The address differs from build to build, so it is parsed out of the text and put back into the
  // expected text below. Everything around it must then match exactly, line ends included.
  const Report report = ParseReport(box.title, box.text);
  EXPECT_TRUE(report.well_formed) << box.text;
  EXPECT_EQ(box.text, "Exception " + class_name +
                          " in module namescore.exe at " + report.address +
                          ".\r\n" + message_line + "\r\n");
  return report.address;
}

// Returns what objdump prints about the file's headers. A tool that cannot be started yields
// little or no text, on which the callers' searches then fail.
std::string Objdump(const std::string& file) {
  const std::string command =
      std::string(NAMESCORE_OBJDUMP) + " -p '" + file + "'";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
      output.append(buffer, count);
    }
    pclose(pipe);
  }
  return output;
}

uint64_t ImageBase() {
  std::smatch match;
  // The match keeps iterators into this string, so it has to be a named variable that lives as
  // long as the match.
  const std::string headers = Objdump(NAMESCORE_BINARY);
  if (!std::regex_search(headers, match,
                         std::regex("ImageBase\\s+([0-9a-fA-F]+)")))
    return 0;
  // objdump prints the base in hexadecimal without a prefix, hence the explicit 16.
  return std::strtoull(match[1].str().c_str(), nullptr, 16);
}

TEST(ExecutableTest, IsAGuiProgramNeedingOnlyDllsOfWindows) {
  const std::string headers = Objdump(NAMESCORE_BINARY);
  EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos) << headers;
  const std::set<std::string> windows_dlls = {
      "KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "ADVAPI32.DLL", "MSVCRT.DLL"};
  const std::regex dll_name("DLL Name: (\\S+)");
  std::set<std::string> imported;
  for (auto it = std::sregex_iterator(headers.begin(), headers.end(), dll_name);
       it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1];
    // Import names may come in either case and Windows ignores the difference, so both sides are
    // compared in upper case.
    for (char& c : name) c = static_cast<char>(std::toupper(c));
    imported.insert(name);
    EXPECT_EQ(windows_dlls.count(name), 1u) << name << " is no DLL of Windows";
  }
  // Keeps the test from passing on nothing: if the pattern matched no line, the loop above would
  // have checked no name at all.
  EXPECT_EQ(imported.count("KERNEL32.DLL"), 1u) << headers;
}

// The whole-program cases shared with the Linux suite.
class SharedFileCaseTest : public testing::TestWithParam<FileCase> {};

TEST_P(SharedFileCaseTest, Runs) {
  const FileCase& c = GetParam();
  ScopedDir dir;
  WriteFileCase(c, dir);

  const DriverResult result = RunIn(dir, StandardArguments(dir));

  if (c.exit_code == 0) {
    ExpectSuccess(result);
  } else {
    ExpectReport(result, c.report_class, c.report_message);
  }
  // The files are compared after failed runs too, since a case also fixes what a failure leaves
  // behind.
  ExpectFileCaseFiles(c, dir);
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedFileCaseTest,
                         testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& param) {
                           // Google Test accepts only letters, digits and underscores here and
                           // needs each name to be unique, which binds the names of the cases.
                           return param.param.name;
                         });

// Which check of the run a failure comes from.
enum class Check { kNone, kSettingsOpen, kSettingsNumber, kListPhase };

// A run on set.txt, list.txt and an earlier out.txt in `folder` of the
// case's directory, with a raw command line of its own.
struct Scenario {
  std::string name;
  // A function rather than a string, because the directory exists only once the test runs. The
  // lambdas below capture nothing and so convert to this pointer type.
  std::string (*arguments)(const ScopedDir& dir) = StandardArguments;
  // Empty for the case's directory itself.
  std::string folder;
  std::string settings = kSettings;
  std::string list = kList;
  std::vector<std::pair<std::string, std::string>> holds;  // mode, file
  bool read_only_result = false;
  // Files the run must still hold, sharing reading only, while its report
  // is open.
  std::vector<std::string> held_open;
  // Besides choosing between success and report, this groups the failures whose addresses
  // AddressTest expects to be equal.
  Check check = Check::kNone;  // kNone: a normal run
  std::string report_class;
  std::string report_message;
  std::string result = kEarlierResult;  // out.txt afterwards
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

Scenario Normal(std::string name, std::string (*arguments)(const ScopedDir&),
                std::string result = kResult) {
  Scenario s;
  s.name = std::move(name);
  s.arguments = arguments;
  s.result = std::move(result);
  return s;
}

// Leaves the expected result at its default, so a failing run must not have touched the earlier
// out.txt.
Scenario Failure(std::string name, Check check,
                 std::string (*arguments)(const ScopedDir&),
                 std::string report_class, std::string report_message) {
  Scenario s;
  s.name = std::move(name);
  s.check = check;
  s.arguments = arguments;
  s.report_class = std::move(report_class);
  s.report_message = std::move(report_message);
  return s;
}

// Builds the table anew at each call, for ScenarioTest and AddressTest alike. The all.back() lines
// adjust the scenario pushed just before them, so they must stay directly behind it.
std::vector<Scenario> Scenarios() {
  std::vector<Scenario> all;

  // Raw command lines.
  all.push_back(Normal("EmptyQuotePairIsNoArgument", [](const ScopedDir& d) {
    // Were the empty pair counted as an argument, it would take the place of set.txt and the run
    // would look for its settings elsewhere.
    return Quoted(Win(d.path())) + " \"\" set.txt out.txt";
  }));
  all.push_back(Normal(
      "QuotedDirectoryWithABlankKeepsItsLastBackslash", [](const ScopedDir& d) {
        // The directory ends in \" here. Under the usual C runtime rules that would be a literal
        // quote that swallows the rest of the line; this program must keep the backslash and let
        // the quote close.
        return Quoted(Win(d / "my dir") + "\\") + " set.txt out.txt";
      }));
  all.back().folder = "my dir";
  all.push_back(Normal("QuotesJoinInsideArguments", [](const ScopedDir& d) {
    // Quotes open and close in the middle of words: my" "dir stands for my dir, se"t.t"xt for
    // set.txt and "out".txt for out.txt.
    return Win(d / "my\" \"dir") + " se\"t.t\"xt \"out\".txt";
  }));
  all.back().folder = "my dir";
  all.push_back(Normal("FourthArgumentHasNoEffect", [](const ScopedDir& d) {
    return StandardArguments(d) + " extra.txt more";
  }));
  all.push_back(
      Normal("ControlCharactersSeparateArguments", [](const ScopedDir& d) {
        // No blank stands between these arguments; a tab and the characters 1 and 31 do the
        // separating. The escape \x01 ends before the o because that is no hexadecimal digit.
        return Quoted(Win(d.path())) + "\tset.txt\x01out.txt\x1F";
      }));

  // Devices and sharing that let the run through.
  all.push_back(Normal(
      "NulIsACharacterDevice",
      [](const ScopedDir& d) { return Quoted(Win(d.path())) + " set.txt NUL"; },
      kEarlierResult));
  all.push_back(
      Normal("SettingsOpenedByAReaderSharingAllAreRead", StandardArguments));
  // The holder shares reading and writing, so its open handle must not get in the way. The "write"
  // and "deny" holds further down provoke error 32 instead.
  all.back().holds = {{"read", "set.txt"}};
  all.push_back(
      Normal("ResultOpenedByAReaderSharingAllIsWritten", StandardArguments));
  all.back().holds = {{"read", "out.txt"}};

  // Settings phase.
  all.push_back(Failure(
      "MissingDirectory", Check::kSettingsOpen,
      [](const ScopedDir& d) {
        return Quoted(Win(d / "missing")) + " set.txt out.txt";
      },
      "EInOutError", "Invalid filename."));
  all.push_back(Failure(
      "NoArgumentsOpenTheRootDirectory", Check::kSettingsOpen,
      [](const ScopedDir&) { return std::string(); }, "EInOutError",
      "File access denied."));
  all.push_back(Failure(
      "OnlyTheDirectoryOpensTheDirectory", Check::kSettingsOpen,
      [](const ScopedDir& d) { return Quoted(Win(d.path())); }, "EInOutError",
      "File access denied."));
  all.push_back(Failure("SettingsHeldByAWriter", Check::kSettingsOpen,
                        StandardArguments, "EInOutError", "I/O error 32."));
  // Error 32 is the sharing violation of Windows: the driver has set.txt open for writing while
  // the program tries to read it.
  all.back().holds = {{"write", "set.txt"}};
  // A path beyond 259 characters goes to the system whole.
  all.push_back(Failure(
      "LongSettingsPathIsNotCut", Check::kSettingsOpen,
      [](const ScopedDir& d) {
        // The 300 letters alone exceed the limit, whatever the directory. Error 206, file name too
        // long, shows that the system saw the full path; a shortened one would merely name a file
        // that does not exist.
        return Quoted(Win(d.path())) + " " + std::string(300, 's') + " out.txt";
      },
      "EInOutError", "I/O error 206."));
  all.push_back(Failure("HexPrefixWithoutDigits", Check::kSettingsNumber,
                        StandardArguments, "EInOutError",
                        "Invalid numeric input."));
  all.back().settings = "list\r\nabcde\r\n0x\r\n";
  // The third line is parsed while the settings file is still being read, so the file must be open
  // when the report shows.
  all.back().held_open = {"set.txt"};

  // List phase.
  all.push_back(Failure("ReadOnlyResult", Check::kListPhase, StandardArguments,
                        "Exception", "File access denied   name=\"\"."));
  // RunScenario takes the write permission away. The report's name is empty because the result
  // cannot be opened, so no record has been reached.
  all.back().read_only_result = true;
  all.push_back(Failure("ResultHeldWithoutSharing", Check::kListPhase,
                        StandardArguments, "Exception",
                        "I/O error 32   name=\"\"."));
  // This holder shares nothing, so the result cannot be opened at all.
  all.back().holds = {{"deny", "out.txt"}};
  all.push_back(Failure(
      "ResultNamesTheListFile", Check::kListPhase,
      [](const ScopedDir& d) {
        // The run already has list.txt open for reading when it tries to create its result there,
        // so it blocks itself. The list must come through unharmed.
        return Quoted(Win(d.path())) + " set.txt list.txt";
      },
      "Exception", "I/O error 32   name=\"\"."));
  all.push_back(Failure(
      "NoResultArgumentCreatesTheDirectory", Check::kListPhase,
      [](const ScopedDir& d) { return Quoted(Win(d.path())) + " set.txt"; },
      "Exception", "File access denied   name=\"\"."));
  // The list is opened before the result, so it is still held when creating the result fails.
  all.back().held_open = {"list.txt"};
  all.push_back(Failure(
      "EmptyQuotePairLeavesNoResultArgument", Check::kListPhase,
      [](const ScopedDir& d) {
        // The pair does not count as an argument, so set.txt is still found as the settings and
        // the result name is the one that is lacking.
        return Quoted(Win(d.path())) + " \"\" set.txt";
      },
      "Exception", "File access denied   name=\"\"."));
  // A character device receives every line at its line end, so the first
  // line of the first record already fails; the name stands unformatted.
  all.push_back(Failure(
      "FullDeviceFailsAtTheFirstLineEnd", Check::kListPhase,
      [](const ScopedDir& d) {
        // Linux refuses each write to /dev/full for lack of space, which reaches the program as
        // error 112, disk full.
        return Quoted(Win(d.path())) + " set.txt " +
               WinRelative("/dev/full", d.path());
      },
      "Exception", "I/O error 112   name=\"50% \"off\"\"."));
  // The percent sign and the quotes would show up garbled if the name were used as a format or
  // escaped on its way into the message.
  all.back().list = "1\r\n50% \"off\"\r\n2\r\nxyz\r\n";
  return all;
}

// Lays out the scenario's files in `dir` and runs it.
DriverResult RunScenario(const Scenario& s, const ScopedDir& dir) {
  const std::string folder = s.folder.empty() ? dir.path() : dir / s.folder;
  fs::create_directories(folder);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    dir.Write(s.folder.empty() ? name : s.folder + "/" + name, bytes);
  };
  write("set.txt", s.settings);
  write("list.txt", s.list);
  write("out.txt", kEarlierResult);
  DriverRequest request;
  for (const auto& [mode, file] : s.holds) {
    // The driver is a Windows program, so the files it holds or probes need Windows paths.
    request.holds.push_back({mode, Win(folder + "/" + file)});
  }
  for (const std::string& file : s.held_open) {
    request.probes.push_back(Win(folder + "/" + file));
  }
  // Ownership changes before the mode does. RunIn hands the directory over once more, which
  // changes owners only and leaves the missing write permission in place.
  Session().HandOver(dir.path());
  if (s.read_only_result) chmod((folder + "/out.txt").c_str(), 0444);
  return RunIn(dir, s.arguments(dir), request);
}

class ScenarioTest : public testing::TestWithParam<Scenario> {};

TEST_P(ScenarioTest, Runs) {
  const Scenario& s = GetParam();
  ScopedDir dir;
  const DriverResult result = RunScenario(s, dir);

  if (s.check == Check::kNone) {
    ExpectSuccess(result);
  } else {
    ExpectReport(result, s.report_class, s.report_message);
  }
  // One answer is due for each file asked about; with fewer, the loop below would silently check
  // less.
  ASSERT_EQ(result.probes.size(), s.held_open.size()) << result.output;
  for (const DriverProbe& probe : result.probes) {
    EXPECT_EQ(probe.read_error, 0u) << probe.path;
    // Reading succeeds and writing meets a sharing violation: together they show a file that is
    // open and shared for reading only.
    EXPECT_EQ(probe.write_error, 32u) << probe.path;
  }
  const std::string folder = s.folder.empty() ? dir.path() : dir / s.folder;
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files.insert(entry.path().filename().string());
  }
  // The exact set catches a result created under a wrong name as well as a file that went missing.
  EXPECT_EQ(files, (std::set<std::string>{"list.txt", "out.txt", "set.txt"}));
  const std::string prefix = s.folder.empty() ? "" : s.folder + "/";
  EXPECT_EQ(dir.Read(prefix + "out.txt"), s.result);
  // The inputs must come out byte for byte as they went in, even where the result argument names
  // one of them.
  EXPECT_EQ(dir.Read(prefix + "set.txt"), s.settings);
  EXPECT_EQ(dir.Read(prefix + "list.txt"), s.list);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScenarioTest, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<Scenario>& param) {
                           return param.param.name;
                         });

// Runs the failing scenarios again and collects their addresses by check. The five ways to fail at
// opening the settings, for example, must all report one place in the program.
TEST(AddressTest, EachSettingsCheckHasItsOwnAndTheListPhaseOne) {
  std::map<Check, std::set<std::string>> addresses;
  for (const Scenario& s : Scenarios()) {
    if (s.check == Check::kNone) continue;
    ScopedDir dir;
    const DriverResult result = RunScenario(s, dir);
    ASSERT_EQ(result.boxes.size(), 1u) << s.name << "\n" << result.output;
    addresses[s.check].insert(
        ParseReport(result.boxes[0].title, result.boxes[0].text).address);
  }
  std::set<std::string> all;
  for (const auto& [check, found] : addresses) {
    EXPECT_EQ(found.size(), 1u) << "check " << static_cast<int>(check);
    all.insert(found.begin(), found.end());
  }
  EXPECT_EQ(addresses.size(), 3u);
  // The union is smaller than the number of checks as soon as two of them share an address: three
  // checks with two distinct addresses give 2 against 3.
  EXPECT_EQ(all.size(), addresses.size());
}

// A disk that fills up while the results are written keeps the whole
// blocks written before the failing one; the report names the record whose
// line filled that block.
TEST(DiskFullTest, KeepsTheWholeBlocksWrittenBefore) {
  const std::string& disk = Session().small_disk();
  // The disk's name is also empty when root could not mount it, for instance in a container that
  // forbids mounts.
  if (disk.empty()) GTEST_SKIP() << "mounting a small file system needs root";
  ScopedDir dir;
  dir.Write("set.txt", kSettings);
  // Names without a letter of the reference score 0.
  std::string list;
  std::string expected;
  std::vector<std::pair<std::size_t, std::string>> record_ends;
  // Records take 90, 92 or 94 bytes as the number grows from one digit to three, 27980 bytes in
  // all, well above the 16 KiB of the disk.
  for (int i = 0; i < 300; ++i) {
    const std::string id = "r" + std::to_string(i);
    // The number at the end makes each name unique, so the report can point at one record only.
    const std::string name = std::string(80, 'z') + std::to_string(i);
    list += id + "\r\n" + name + "\r\n";
    expected += id + "\r\n" + name + "\r\n0\r\n";
    // Remembers where each record ends in the full result, to find the record behind a given byte
    // later.
    record_ends.emplace_back(expected.size(), name);
  }
  dir.Write("list.txt", list);
  const std::string result_path = disk + "/out.txt";
  DriverRequest request;
  request.probes = {Win(result_path), Win(dir / "list.txt")};

  const DriverResult result = RunIn(dir,
                                    Quoted(Win(dir.path())) + " set.txt " +
                                        WinRelative(result_path, dir.path()),
                                    request);

  std::ifstream in(result_path, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  in.close();
  std::error_code ignored;
  // Frees the small disk again for a later run in the same session.
  fs::remove(result_path, ignored);
  ASSERT_GT(kept.size(), 0u);
  // Some of the result but not all of it must be there; otherwise the disk did not fill up midway
  // and the checks below would prove nothing.
  ASSERT_LT(kept.size(), expected.size());
  EXPECT_EQ(kept.size() % 128, 0u);
  EXPECT_EQ(kept, expected.substr(0, kept.size()));
  // The failing block ends at byte kept.size() + 128.
  std::string name_at_fault;
  for (const auto& [end, name] : record_ends) {
    // If 16384 bytes were kept, the failing block would end at 16512. The first 100 records take
    // 9180 bytes and 78 more of 94 bytes end exactly there, so r177 is at fault, which is why
    // equality counts.
    if (end >= kept.size() + 128) {
      name_at_fault = name;
      break;
    }
  }
  ExpectReport(result, "Exception",
               "I/O error 112   name=\"" + name_at_fault + "\".");
  // Both files must still be open while the report shows, the partly written result as well as the
  // list.
  ASSERT_EQ(result.probes.size(), 2u) << result.output;
  for (const DriverProbe& probe : result.probes) {
    EXPECT_EQ(probe.read_error, 0u) << probe.path;
    EXPECT_EQ(probe.write_error, 32u) << probe.path;
  }
}

// Under a debugger the unhandled-exception filter answers that the search
// for a handler should go on: the failure is left to the platform. It then
// leaves the program uncaught and ends in the last-resort report, which
// shows the absolute address of the same raise point.
TEST(DebuggerTest, FailureIsLeftToThePlatform) {
  // The directory stays empty, so both runs fail at the same point, the missing set.txt.
  ScopedDir dir;
  const DriverResult plain = RunIn(dir, StandardArguments(dir));
  const std::string address =
      ExpectReport(plain, "EInOutError", "File not found.");
  // An empty address would be read as 0 below and blur the cause of the failure.
  ASSERT_FALSE(address.empty());

  DriverRequest request;
  request.debug = true;
  const DriverResult debugged = RunIn(dir, StandardArguments(dir), request);

  ASSERT_TRUE(debugged.complete) << debugged.output;
  ASSERT_EQ(debugged.boxes.size(), 1u) << debugged.output;
  const DriverBox& box = debugged.boxes[0];
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.icon, "none");
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.ok);
  EXPECT_TRUE(box.alive);
  char expected[64];
  // The normal report counts from the start of the module, this one from zero. With an image base
  // of 0x400000, address 1234 becomes 00401234, which holds as long as the program is loaded at
  // its preferred base.
  std::snprintf(expected, sizeof(expected), "Runtime error 217 at %08llX",
                static_cast<unsigned long long>(
                    ImageBase() + std::strtoull(address.c_str(), nullptr, 16)));
  EXPECT_EQ(box.text, expected);
  // The program ends with the number of the runtime error, not with the 1 of a normal report.
  EXPECT_EQ(debugged.exit_code, 217);
}

}  // namespace
}  // namespace namescore::testing_support

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto* session = namescore::testing_support::WineSession::Create();
  // Google Test owns the session from here on, but deletes it only when the process ends, so
  // asking it below is still valid.
  testing::AddGlobalTestEnvironment(session);
  const int exit_code = RUN_ALL_TESTS();
  // A session that did not come up skips every test; that is no pass.
  const bool listing_only = testing::GTEST_FLAG(list_tests);
  // Listing the tests never calls SetUp, so the session is not ready then although nothing went
  // wrong.
  return session->ready() || listing_only ? exit_code : 1;
}
