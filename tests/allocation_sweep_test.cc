// Whole runs in-process with the Nth allocation failing, for every N from 1
// until a run completes without reaching its failure: once with that single
// failure, once with every later allocation failing too.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/allocation_faults.h"
#include "support/report.h"
#include "support/sweep_backend.h"
#include "sweep_files.h"

namespace namescore::testing_support {
namespace {

constexpr std::size_t kBlock = 128;

struct SweepCase {
  const char* backend;
  bool persistent;
};

std::unique_ptr<SweepBackend> MakeBackend(const std::string& name) {
  return name == "memory" ? MakeMemoryBackend() : MakePlatformBackend();
}

// Whether the failure came after the settings file had been closed.
bool FailedInListPhase(const RunOutcome& run, uint64_t fail_at) {
  for (const FileCallRecord& call : run.calls) {
    if (call.call == FileCall::kClose) {
      return call.result == 0 && fail_at > call.allocations_after;
    }
  }
  return false;
}

// Whether a list-phase failure that names `name` can have left
// `size` bytes of results: the whole blocks of the results produced before
// it, which the name bounds.
bool SizeFitsTheNamedRecord(const SweepRun& sweep, const std::string& name,
                            std::size_t size) {
  auto fits = [size](std::size_t low, std::size_t high) {
    return low / kBlock * kBlock <= size && size <= high / kBlock * kBlock;
  };
  for (std::size_t i = 0; i < sweep.names.size(); ++i) {
    const std::size_t before = i == 0 ? 0 : sweep.result_end[i - 1];
    // Writing or scoring record i, or testing for / reading record i + 1.
    if (sweep.names[i] == name && fits(before, sweep.result_end[i])) {
      return true;
    }
    // Reading record i's name, of which `name` is the part read so far.
    if (sweep.names[i].compare(0, name.size(), name) == 0 &&
        fits(before, before)) {
      return true;
    }
  }
  return name.empty() && size == 0;
}

class AllocationSweepTest : public testing::TestWithParam<SweepCase> {};

TEST_P(AllocationSweepTest, EveryFailureEndsInTheOutOfMemoryReport) {
  const SweepRun& sweep = TheSweepRun();
  const std::unique_ptr<SweepBackend> backend = MakeBackend(GetParam().backend);
  const bool persistent = GetParam().persistent;

  const RunOutcome clean = RunInProcess(*backend, sweep.files);
  ASSERT_EQ(clean.exit_code, 0);
  ASSERT_EQ(clean.result, sweep.result);
  ASSERT_GT(clean.allocations, 5u);
  ASSERT_GT(sweep.result.size(), 5 * kBlock);

  uint64_t n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 10 * clean.allocations) << "the sweep does not end";
    const RunOutcome run =
        RunInProcess(*backend, sweep.files, {}, AllocationPlan{n, persistent});
    ASSERT_TRUE(NoLeaksNow()) << "allocation " << n;
    if (!run.allocation_failed) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_TRUE(run.reports.empty());
      EXPECT_EQ(run.result, sweep.result);
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " +
                 std::to_string(clean.allocations));

    EXPECT_EQ(run.exit_code, 1);
    ASSERT_EQ(run.reports.size(), 1u);
    const Report report = ParseShownReport(run.reports[0]);
    ASSERT_TRUE(report.well_formed) << run.reports[0];
    EXPECT_EQ(report.title, "Application Error");
    EXPECT_EQ(report.rest, "");
    const bool suffixed = FailedInListPhase(run, n) && !persistent;
    std::string record_name;
    if (suffixed) {
      // The list-phase handler could build its message.
      EXPECT_EQ(report.class_name, "Exception");
      const std::string head = "Out of memory   name=\"";
      ASSERT_EQ(report.message_line.compare(0, head.size(), head), 0)
          << report.message_line;
      ASSERT_GE(report.message_line.size(), head.size() + 2);
      ASSERT_EQ(report.message_line.substr(report.message_line.size() - 2),
                "\".");
      record_name = report.message_line.substr(
          head.size(), report.message_line.size() - head.size() - 2);
    } else {
      EXPECT_EQ(report.class_name, "EOutOfMemory");
      EXPECT_EQ(report.message_line, "Out of memory.");
    }

    // Nothing touches a file once memory has run out.
    for (const FileCallRecord& call : run.calls) {
      EXPECT_LT(call.allocations_before, n)
          << FileCallName(call.call) << " " << call.path;
    }
    EXPECT_EQ(run.settings, sweep.files.settings);
    EXPECT_EQ(run.list, sweep.files.list);

    const bool created =
        std::any_of(run.calls.begin(), run.calls.end(), [](const auto& c) {
          return c.call == FileCall::kCreate && c.result == 0;
        });
    if (!created) {
      EXPECT_EQ(run.result, sweep.files.earlier_result);
      continue;
    }
    ASSERT_TRUE(run.result.has_value());
    std::size_t written = 0;
    for (const FileCallRecord& call : run.calls) {
      if (call.call != FileCall::kWrite) continue;
      EXPECT_EQ(call.size, kBlock) << "only whole blocks are passed on";
      written += call.size;
    }
    EXPECT_EQ(run.result->size(), written);
    EXPECT_EQ(*run.result, sweep.result.substr(0, run.result->size()));
    if (suffixed) {
      EXPECT_TRUE(
          SizeFitsTheNamedRecord(sweep, record_name, run.result->size()))
          << run.result->size() << " bytes after a failure naming \""
          << record_name << "\"";
    }
  }
  RecordProperty("runs", static_cast<int>(n + 1));
  RecordProperty("injected_failures", static_cast<int>(n - 1));
  std::printf("[ sweep    ] %s backend, %s: %llu runs, %llu with a failure\n",
              GetParam().backend,
              persistent ? "every later allocation failing" : "one failure",
              static_cast<unsigned long long>(n + 1),
              static_cast<unsigned long long>(n - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AllocationSweepTest,
    testing::Values(SweepCase{"memory", false}, SweepCase{"memory", true},
                    SweepCase{"platform", false}, SweepCase{"platform", true}),
    [](const testing::TestParamInfo<SweepCase>& param) {
      return std::string(param.param.backend) +
             (param.param.persistent ? "EveryLaterAllocationFailing"
                                     : "OneFailure");
    });

}  // namespace
}  // namespace namescore::testing_support
