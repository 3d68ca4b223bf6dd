#ifndef NAMESCORE_TESTS_SUPPORT_SWEEP_BACKEND_H_
#define NAMESCORE_TESTS_SUPPORT_SWEEP_BACKEND_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "support/recording_env.h"

namespace namescore::testing_support {

// The files of one in-process run of `<program> <dir> set.txt out.txt`.
struct RunFiles {
  std::optional<std::string> settings;        // set.txt
  std::string list_name = "list.txt";         // the list file's name
  std::optional<std::string> list;            // its bytes
  std::optional<std::string> earlier_result;  // out.txt before the run
};

// A backend Env that whole runs are swept over: it puts the files of a run
// in place, hands out the Env for the run and reads the files back. Any
// platform backend that can be wrapped this way can be swept.
class SweepBackend {
 public:
  virtual ~SweepBackend() = default;
  virtual const char* name() const = 0;
  // Whether the backend's own allocations are the program's (a real one).
  virtual bool allocations_are_the_programs() const = 0;
  // Replaces whatever an earlier run left with `files`.
  virtual Env* Prepare(const RunFiles& files) = 0;
  // A file's bytes now; nothing when it does not exist.
  virtual std::optional<std::string> Read(const std::string& name) = 0;
};

// Files in memory (MemoryEnv).
std::unique_ptr<SweepBackend> MakeMemoryBackend();
// Real files in a temporary folder, through the platform's own Env.
std::unique_ptr<SweepBackend> MakePlatformBackend();

// Allocation faults for one run; they reach only the run itself.
struct AllocationPlan {
  uint64_t fail_at = UINT64_MAX;  // the default only counts
  bool persistent = false;        // every later allocation fails too
};

// What one run left behind.
struct RunOutcome {
  int exit_code = -1;
  std::vector<std::string> reports;  // title "|" text
  std::vector<FileCallRecord> calls;
  uint64_t allocations = 0;        // counted during the run
  bool allocation_failed = false;  // the planned failure was reached
  std::optional<std::string> settings;
  std::optional<std::string> list;
  std::optional<std::string> result;
};

// Runs the whole program in-process over `backend` prepared with `files`,
// through a RecordingEnv that `configure` may set up (say, to fail a call).
// Handles the run left open are closed afterwards.
RunOutcome RunInProcess(
    SweepBackend& backend, const RunFiles& files,
    const std::function<void(RecordingEnv&)>& configure = {},
    const AllocationPlan& allocations = {});

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_SWEEP_BACKEND_H_
