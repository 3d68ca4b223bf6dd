/*
 * Runs the whole program inside the test process and gathers what it left behind. RunInProcess has
 * a backend lay out the files, wraps the backend's Env in a RecordingEnv, arms the allocation
 * faults around the program alone and then reads the files back. Both backends use the same file
 * names, so one RunFiles can be run over either.
 */
#include "support/sweep_backend.h"

#include <filesystem>

#include "batch/run.h"
#include "failure/memory.h"
#include "support/allocation_faults.h"
#include "support/memory_env.h"
#include "support/scoped_dir.h"

namespace namescore::testing_support {
namespace {

class MemoryBackend final : public SweepBackend {
 public:
  const char* name() const override { return "memory"; }
  bool allocations_are_the_programs() const override { return false; }

  Env* Prepare(const RunFiles& files) override {
    // A new MemoryEnv drops the earlier run's files and ends the life of the Env handed out for
    // it. An unset optional leaves its file absent, while an empty string makes an empty file.
    env_ = std::make_unique<MemoryEnv>();
    env_->command_line = "namescore dir set.txt out.txt";
    if (files.settings) env_->files[Path("set.txt")] = *files.settings;
    if (files.list) env_->files[Path(files.list_name)] = *files.list;
    if (files.earlier_result) {
      env_->files[Path("out.txt")] = *files.earlier_result;
    }
    return env_.get();
  }

  std::optional<std::string> Read(const std::string& file) override {
    const auto it = env_->files.find(Path(file));
    if (it == env_->files.end()) return std::nullopt;
    return it->second;
  }

 private:
  // Prepare and Read must build the same key: set.txt is held as dir\set.txt, with dir as in the
  // command line above.
  static std::string Path(const std::string& file) { return "dir\\" + file; }

  std::unique_ptr<MemoryEnv> env_;
};

class PlatformBackend final : public SweepBackend {
 public:
  PlatformBackend() {
    std::string program = "namescore";
    std::string directory = dir_.path();
    std::string settings = "set.txt";
    std::string result = "out.txt";
    char* argv[] = {program.data(), directory.data(), settings.data(),
                    result.data(), nullptr};
    env_ = CreatePlatformEnv(4, argv);
  }

  const char* name() const override { return "platform"; }
  bool allocations_are_the_programs() const override { return true; }

  Env* Prepare(const RunFiles& files) override {
    // Only the contents go; the folder stays, because env_ was created with its path and is handed
    // out again for each run.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::remove_all(entry.path());
    if (files.settings) dir_.Write("set.txt", *files.settings);
    if (files.list) dir_.Write(files.list_name, *files.list);
    if (files.earlier_result) dir_.Write("out.txt", *files.earlier_result);
    return env_.get();
  }

  std::optional<std::string> Read(const std::string& file) override {
    if (!dir_.Exists(file)) return std::nullopt;
    return dir_.Read(file);
  }

 private:
  ScopedDir dir_;
  std::unique_ptr<Env> env_;
};

// Disarms the allocation faults however the run ends.
struct DisarmAtExit {
  ~DisarmAtExit() { AllocationFaults::Disarm(); }
};

}  // namespace

std::unique_ptr<SweepBackend> MakeMemoryBackend() {
  return std::make_unique<MemoryBackend>();
}

std::unique_ptr<SweepBackend> MakePlatformBackend() {
  return std::make_unique<PlatformBackend>();
}

RunOutcome RunInProcess(SweepBackend& backend, const RunFiles& files,
                        const std::function<void(RecordingEnv&)>& configure,
                        const AllocationPlan& allocations) {
  RecordingEnv env(backend.Prepare(files),
                   backend.allocations_are_the_programs());
  // Calling an empty std::function would throw, and configure is empty by default.
  if (configure) configure(env);
  InstallFailureMachinery();

  RunOutcome outcome;
  {
    // The inner scope disarms the faults before the reports and files are copied into outcome, so
    // those allocations stay outside the plan.
    DisarmAtExit disarm;
    AllocationFaults::Arm(allocations.fail_at, allocations.persistent);
    outcome.exit_code = ::namescore::RunProgram(env);
  }
  // Both values are read after Disarm, which must therefore leave them in place.
  outcome.allocations = AllocationFaults::count();
  outcome.allocation_failed = AllocationFaults::reached();

  env.CloseLeftHandles();
  outcome.reports = env.reports();
  outcome.calls = env.calls();
  outcome.settings = backend.Read("set.txt");
  outcome.list = backend.Read(files.list_name);
  outcome.result = backend.Read("out.txt");
  return outcome;
}

}  // namespace namescore::testing_support
