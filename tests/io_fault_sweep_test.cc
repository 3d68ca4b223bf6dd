// Every platform file call of a run fails in turn, through the Env seam;
// and short writes at the real backend, under a file-size limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/allocation_faults.h"
#include "support/model_rules.h"
#include "support/report.h"
#include "support/run_program.h"
#include "support/scoped_dir.h"
#include "support/sweep_backend.h"
#include "sweep_files.h"

namespace namescore::testing_support {
namespace {

constexpr std::size_t kBlock = 128;

// The I/O messages: the fixed texts, "I/O error %d" for every other code.
std::string IoMessage(int32_t code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

// A representative error number for each kind of call.
struct Codes {
  const char* name;
  int32_t open, create, read, write, close;
  int32_t For(FileCall call) const {
    switch (call) {
      case FileCall::kOpen:
        return open;
      case FileCall::kCreate:
        return create;
      case FileCall::kRead:
        return read;
      case FileCall::kWrite:
        return write;
      case FileCall::kClose:
        return close;
    }
    return 0;
  }
};

constexpr Codes kCodeSets[] = {
    {"MissingFileDeniedCrcDiskFullBadHandle", 2, 5, 23, 112, 6},
    {"SharingPathTooManyDeviceDenied", 32, 3, 1117, 4, 5},
};

// What a failed call must leave: the report's class and message line, and
// the result file.
struct Expected {
  std::string class_name;
  std::string message_line;
  std::optional<std::string> result;
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string WithoutCr(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// The record name that the list-phase handler shows when the fetch of the
// byte at `offset` of the list file fails, and how many records were done.
std::pair<std::string, std::size_t> NameAtListFetch(const std::string& list,
                                                    std::size_t offset) {
  std::size_t pos = 0;
  std::size_t done = 0;
  std::string last_name;
  for (;;) {
    if (offset == pos) return {last_name, done};  // the end-of-file test
    const std::size_t id_lf = list.find('\n', pos);
    const std::size_t id_end = id_lf == std::string::npos ? list.size() : id_lf;
    if (offset <= id_end) return {last_name, done};  // the identifier
    const std::size_t name_start = id_end + 1;
    const std::size_t name_lf = list.find('\n', name_start);
    const std::size_t name_end =
        name_lf == std::string::npos ? list.size() : name_lf;
    if (offset <= name_end) {  // the name: the part read before it
      return {WithoutCr(list.substr(name_start, offset - name_start)), done};
    }
    last_name = WithoutCr(list.substr(name_start, name_end - name_start));
    ++done;
    pos = name_end + 1;
  }
}

// Derives, from the rules, what failing call `n` of a normal run leaves.
Expected ExpectedAfterFailing(const SweepRun& sweep,
                              const std::vector<FileCallRecord>& clean,
                              std::size_t n, int32_t code) {
  const FileCallRecord& failing = clean[n - 1];
  const std::string message = IoMessage(code);
  auto list_phase = [&](const std::string& name,
                        std::optional<std::string> result) {
    return Expected{"Exception", message + "   name=\"" + name + "\".",
                    std::move(result)};
  };
  std::size_t same_kind = 0;  // this call's number among its file's calls
  for (std::size_t i = 0; i < n; ++i) {
    if (clean[i].call == failing.call && clean[i].path == failing.path)
      ++same_kind;
  }

  if (EndsWith(failing.path, "set.txt")) {
    return Expected{"EInOutError", message + ".", sweep.files.earlier_result};
  }
  if (failing.call == FileCall::kOpen || failing.call == FileCall::kCreate) {
    return list_phase("", sweep.files.earlier_result);
  }
  const std::string& last_name = sweep.names.back();
  if (failing.call == FileCall::kClose)
    return list_phase(last_name, sweep.result);
  if (failing.call == FileCall::kRead) {
    const std::string& list = *sweep.files.list;
    const std::size_t offset = std::min((same_kind - 1) * kBlock, list.size());
    const auto [name, done] = NameAtListFetch(list, offset);
    const std::size_t produced = done == 0 ? 0 : sweep.result_end[done - 1];
    return list_phase(name, sweep.result.substr(0, produced / kBlock * kBlock));
  }
  // A write: block number `same_kind`; a part block is the one of the close.
  const std::size_t block_end = same_kind * kBlock;
  std::string name = last_name;
  if (block_end <= sweep.result.size()) {
    for (std::size_t r = 0; r < sweep.names.size(); ++r) {
      if (sweep.result_end[r] >= block_end) {
        name = sweep.names[r];
        break;
      }
    }
  }
  return list_phase(name, sweep.result.substr(0, block_end - kBlock));
}

struct SweepCase {
  const char* backend;
  Codes codes;
  const char* run_name;
  const SweepRun& (*run)();
};

// The backend of that name: "memory" or "platform".
std::unique_ptr<SweepBackend> MakeBackendNamed(const std::string& name) {
  return name == "memory" ? MakeMemoryBackend() : MakePlatformBackend();
}

class IoFaultSweepTest : public testing::TestWithParam<SweepCase> {
 protected:
  // The backend that this case sweeps.
  std::unique_ptr<SweepBackend> MakeBackend() const {
    return MakeBackendNamed(GetParam().backend);
  }
};

TEST_P(IoFaultSweepTest, EveryFailedCallGivesItsReportAndKeepsTheFiles) {
  const SweepRun& sweep = GetParam().run();
  const std::unique_ptr<SweepBackend> backend = MakeBackend();
  const Codes& codes = GetParam().codes;

  const RunOutcome clean = RunInProcess(*backend, sweep.files);
  ASSERT_EQ(clean.exit_code, 0);
  ASSERT_EQ(clean.result, sweep.result);
  ASSERT_GT(clean.calls.size(), 15u);

  int counts[5] = {};
  for (std::size_t n = 1; n <= clean.calls.size(); ++n) {
    const FileCall call = clean.calls[n - 1].call;
    const int32_t code = codes.For(call);
    SCOPED_TRACE("call " + std::to_string(n) + ", " + FileCallName(call) + " " +
                 clean.calls[n - 1].path + ", code " + std::to_string(code));
    const RunOutcome run = RunInProcess(
        *backend, sweep.files,
        [&](RecordingEnv& env) { env.FailCall(static_cast<int>(n), code); });
    ++counts[static_cast<int>(call)];
    ASSERT_TRUE(NoLeaksNow());

    // The run went the normal way up to the failing call, and stopped there.
    ASSERT_EQ(run.calls.size(), n);
    EXPECT_EQ(run.calls[n - 1].call, call);
    const Expected expected = ExpectedAfterFailing(sweep, clean.calls, n, code);
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_EQ(run.reports.size(), 1u);
    const Report report = ParseShownReport(run.reports[0]);
    EXPECT_TRUE(report.well_formed) << run.reports[0];
    EXPECT_EQ(report.class_name, expected.class_name);
    EXPECT_EQ(report.message_line, expected.message_line);
    EXPECT_EQ(report.rest, "");
    EXPECT_EQ(run.settings, sweep.files.settings);
    EXPECT_EQ(run.list, sweep.files.list);
    EXPECT_EQ(run.result, expected.result);
  }
  std::printf(
      "[ sweep    ] %s backend, %s, %s: %zu failed calls (open %d, create "
      "%d, read %d, write %d, close %d)\n",
      GetParam().backend, GetParam().run_name, codes.name, clean.calls.size(),
      counts[0], counts[1], counts[2], counts[3], counts[4]);
}

// Memory running out on the failure path itself: after each failed call,
// every allocation that reporting it needs fails in turn (alone, and with
// all later ones). The report is then "Out of memory", named by the record
// of the I/O failure when the list-phase handler could still build it, and
// the files are as the failed call left them.
TEST_P(IoFaultSweepTest, MemoryRunningOutWhileReportingAFailure) {
  const SweepRun& sweep = GetParam().run();
  const std::unique_ptr<SweepBackend> backend = MakeBackend();
  const Codes& codes = GetParam().codes;
  const RunOutcome clean = RunInProcess(*backend, sweep.files);
  ASSERT_EQ(clean.exit_code, 0);

  int runs = 0;
  int out_of_memory = 0;
  for (std::size_t n = 1; n <= clean.calls.size(); ++n) {
    const int32_t code = codes.For(clean.calls[n - 1].call);
    auto fail_call = [&](RecordingEnv& env) {
      env.FailCall(static_cast<int>(n), code);
    };
    const RunOutcome io_only = RunInProcess(*backend, sweep.files, fail_call);
    const uint64_t before_report = io_only.calls.back().allocations_after;
    const Expected expected = ExpectedAfterFailing(sweep, clean.calls, n, code);
    const bool list_phase = expected.class_name == "Exception";
    const std::size_t head = expected.message_line.find("   name=");

    for (const bool persistent : {false, true}) {
      for (uint64_t k = before_report + 1;; ++k) {
        SCOPED_TRACE("call " + std::to_string(n) + " fails, then allocation " +
                     std::to_string(k) + (persistent ? " and later" : ""));
        ASSERT_LT(k, before_report + 100) << "the sweep does not end";
        const RunOutcome run = RunInProcess(*backend, sweep.files, fail_call,
                                            AllocationPlan{k, persistent});
        ++runs;
        ASSERT_TRUE(NoLeaksNow());
        EXPECT_EQ(run.exit_code, 1);
        ASSERT_EQ(run.reports.size(), 1u);
        const Report report = ParseShownReport(run.reports[0]);
        EXPECT_TRUE(report.well_formed) << run.reports[0];
        EXPECT_EQ(run.calls.size(), n) << "no file call after the failure";
        EXPECT_EQ(run.settings, sweep.files.settings);
        EXPECT_EQ(run.list, sweep.files.list);
        EXPECT_EQ(run.result, expected.result);
        if (!run.allocation_failed) {
          EXPECT_EQ(report.message_line, expected.message_line);
          break;
        }
        ++out_of_memory;
        if (report.class_name == "Exception") {
          EXPECT_TRUE(list_phase && !persistent);
          EXPECT_EQ(report.message_line,
                    "Out of memory" + expected.message_line.substr(head));
        } else {
          EXPECT_EQ(report.class_name, "EOutOfMemory");
          EXPECT_EQ(report.message_line, "Out of memory.");
        }
      }
    }
  }
  std::printf(
      "[ sweep    ] %s backend, %s, %s: %d runs, %d of them out of memory "
      "after a failed call\n",
      GetParam().backend, GetParam().run_name, codes.name, runs, out_of_memory);
}

std::vector<SweepCase> SweepCases() {
  std::vector<SweepCase> cases;
  for (const char* backend : {"memory", "platform"}) {
    for (const Codes& codes : kCodeSets) {
      cases.push_back({backend, codes, "Records", TheSweepRun});
      cases.push_back(
          {backend, codes, "BlockEndsAtLineEdges", BlockEndsAtLineEdgesRun});
      cases.push_back(
          {backend, codes, "BlockEndsInsideLines", BlockEndsInsideLinesRun});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, IoFaultSweepTest,
                         testing::ValuesIn(SweepCases()),
                         [](const testing::TestParamInfo<SweepCase>& param) {
                           return std::string(param.param.backend) +
                                  param.param.run_name + param.param.codes.name;
                         });

// Fetches of the settings file failing wherever a block ends: inside a line,
// inside the number field, right after a field of 32 bytes, before the line
// end of the number. The operation that needs the byte ends as at the end of
// data, with no further fetch; the last failure of the operation is the one
// reported. Once with a single failed fetch, once with every later one
// failing as well.
TEST(SettingsFetchFailureTest, EndsTheOperationAndReportsTheLastFailure) {
  constexpr int32_t kCode = 23;
  auto settings_with_number_at = [](std::size_t offset,
                                    const std::string& rest) {
    // "list" CR LF, a reference that fills up to `offset`, CR LF, then rest.
    return "list\r\n" + std::string(offset - 8, 'r') + "\r\n" + rest;
  };
  const std::vector<std::pair<std::string, std::string>> variants = {
      {"bad field across a block end",
       settings_with_number_at(126, "12abc\r\n")},
      {"good field across a block end",
       settings_with_number_at(126, "1234\r\n")},
      {"bad field of 32 bytes up to a block end",
       settings_with_number_at(96, std::string(31, '0') + "x5\r\n")},
      {"good field of 32 bytes up to a block end",
       settings_with_number_at(96, std::string(31, '0') + "79\r\n")},
      {"line end of the number in the next block",
       settings_with_number_at(126, "12\r\n")},
      {"bad field ending the file at a block end",
       settings_with_number_at(126, "1a")},
      {"reference across a block end", settings_with_number_at(200, "7\r\n")},
      {"blank lines across a block end", *TheSweepRun().files.settings},
  };

  int runs = 0;
  for (const char* backend_name : {"memory", "platform"}) {
    const std::unique_ptr<SweepBackend> backend =
        MakeBackendNamed(backend_name);
    for (const auto& [variant, settings] : variants) {
      RunFiles files = TheSweepRun().files;
      files.settings = settings;
      const RunOutcome clean = RunInProcess(*backend, files);
      std::size_t reads = 0;
      for (std::size_t n = 1; n <= clean.calls.size(); ++n) {
        const FileCallRecord& call = clean.calls[n - 1];
        if (call.call != FileCall::kRead || !EndsWith(call.path, "set.txt"))
          continue;
        const std::size_t offset = std::min(reads++ * kBlock, settings.size());
        ModelReader model(ModelData(settings));
        model.FailFetchAt(offset, kCode);
        model.ReadLine();
        if (model.pending() == 0) model.ReadLine();
        if (model.pending() == 0) model.ReadNumber();
        ASSERT_NE(model.pending(), 0) << variant;

        for (const bool and_later : {false, true}) {
          SCOPED_TRACE(std::string(backend_name) + ", " + variant +
                       ": fetch at " + std::to_string(offset) + " fails" +
                       (and_later ? ", and every later call" : ""));
          const RunOutcome run =
              RunInProcess(*backend, files, [&](RecordingEnv& env) {
                env.FailCall(static_cast<int>(n), kCode, and_later);
              });
          ++runs;
          EXPECT_EQ(run.calls.size(), n) << "no fetch after the failed one";
          EXPECT_EQ(run.exit_code, 1);
          ASSERT_EQ(run.reports.size(), 1u);
          const Report report = ParseShownReport(run.reports[0]);
          EXPECT_EQ(report.class_name, "EInOutError");
          EXPECT_EQ(report.message_line, IoMessage(model.pending()) + ".");
          EXPECT_EQ(run.result, files.earlier_result);
        }
      }
    }
  }
  std::printf("[ sweep    ] %d runs with a failed fetch of the settings\n",
              runs);
}

// Short writes at the real backend: under a file-size limit a block write
// passes part of its bytes on and then fails (EFBIG, SIGXFSZ ignored). The
// result file must hold exactly the whole blocks before the failed one.
TEST(ShortWriteTest, FileSizeLimitLeavesOnlyTheWholeBlocksBefore) {
  std::vector<std::pair<std::string, std::string>> records;
  for (int i = 10; i < 40; ++i) {
    records.push_back({"id-" + std::to_string(i),
                       "Name number " + std::to_string(i) + " of the list"});
  }
  const SweepRun sweep = MakeSweepRun("Name number 25", 30, records);
  const std::size_t total = sweep.result.size();
  ASSERT_GT(total, 9 * kBlock);
  ASSERT_NE(total % kBlock, 0u);

  // Limits on, just before and just after block ends, inside blocks, and
  // inside the part block that the close writes. The report must fit.
  std::vector<std::size_t> limits;
  for (std::size_t block = 2; block * kBlock < total + kBlock; ++block) {
    for (std::size_t limit : {block * kBlock - 1, block * kBlock,
                              block * kBlock + 1, block * kBlock + 77}) {
      if (limit < total) limits.push_back(limit);
    }
  }
  limits.push_back(total - 1);
  limits.push_back(total);

  ScopedDir dir;
  std::printf("[ sweep    ] %zu runs under a file-size limit\n", limits.size());
  for (const std::size_t limit : limits) {
    SCOPED_TRACE("file-size limit " + std::to_string(limit));
    dir.Write("set.txt", *sweep.files.settings);
    dir.Write("list.txt", *sweep.files.list);
    dir.Write("out.txt", *sweep.files.earlier_result);
    ProgramOptions options;
    options.file_size_limit = limit;
    const ProgramResult result = RunProgram(
        {NamescoreBinary(), dir.path(), "set.txt", "out.txt"}, options);

    EXPECT_EQ(dir.Read("set.txt"), *sweep.files.settings);
    EXPECT_EQ(dir.Read("list.txt"), *sweep.files.list);
    if (limit >= total) {
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.standard_error, "");
      EXPECT_EQ(dir.Read("out.txt"), sweep.result);
      continue;
    }
    const std::size_t failed_block_end = (limit / kBlock + 1) * kBlock;
    std::string name = sweep.names.back();  // the close writes the part block
    for (std::size_t r = 0; r < sweep.names.size(); ++r) {
      if (failed_block_end <= total &&
          sweep.result_end[r] >= failed_block_end) {
        name = sweep.names[r];
        break;
      }
    }
    EXPECT_EQ(result.exit_code, 1) << "a signal would give -1";
    const Report report = ParseStandardErrorReport(result.standard_error);
    EXPECT_TRUE(report.well_formed) << result.standard_error;
    EXPECT_EQ(report.class_name, "Exception");
    EXPECT_EQ(report.message_line, "I/O error 223   name=\"" + name + "\".");
    EXPECT_EQ(dir.Read("out.txt"),
              sweep.result.substr(0, limit / kBlock * kBlock));
  }
}

// A full disk at the real backend: a character device passes every line on
// at its line end, so the first line already fails.
TEST(ShortWriteTest, FullDeviceFailsTheFirstLine) {
  const SweepRun& sweep = TheSweepRun();
  ScopedDir dir;
  dir.Write("set.txt", *sweep.files.settings);
  dir.Write("list.txt", *sweep.files.list);
  std::filesystem::create_symlink("/dev/full", dir / "out.txt");
  const ProgramResult result =
      RunProgram({NamescoreBinary(), dir.path(), "set.txt", "out.txt"});
  EXPECT_EQ(result.exit_code, 1);
  const Report report = ParseStandardErrorReport(result.standard_error);
  EXPECT_EQ(report.class_name, "Exception");
  EXPECT_EQ(report.message_line,
            "I/O error 112   name=\"" + sweep.names[0] + "\".");
  EXPECT_EQ(dir.Read("list.txt"), *sweep.files.list);
}

}  // namespace
}  // namespace namescore::testing_support
