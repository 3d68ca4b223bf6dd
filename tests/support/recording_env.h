#ifndef NAMESCORE_TESTS_SUPPORT_RECORDING_ENV_H_
#define NAMESCORE_TESTS_SUPPORT_RECORDING_ENV_H_

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/env.h"

namespace namescore::testing_support {

enum class FileCall { kOpen, kCreate, kRead, kWrite, kClose };
const char* FileCallName(FileCall call);

// One file call that passed the seam.
struct FileCallRecord {
  FileCall call;
  std::string path;        // the path opened or created, or that of the handle
  uint32_t size = 0;       // bytes asked for (read) or passed on (write)
  uint32_t delivered = 0;  // bytes a read delivered
  int32_t result = INT32_MIN;       // INT32_MIN: the call did not return
  uint64_t allocations_before = 0;  // counted allocations when it began
  uint64_t allocations_after = 0;   // ... and when it returned
};

// An Env in front of any backend Env: it passes every call on, records the
// file calls (open, create, each read, each write, each close), fails the
// one numbered `fail_call` with `fail_code` instead, and keeps the reports
// instead of showing them. A failed open, create, read or write does not
// reach the backend; a failed close does (the handle is gone all the same).
// Its own bookkeeping never counts as the program's allocations; the
// backend's do when `backend_allocations_count` (a real backend).
class RecordingEnv final : public Env {
 public:
  RecordingEnv(Env* backend, bool backend_allocations_count);

  // Fails file call number `call` (1-based, all kinds together) with
  // `code`, and with `and_every_later` each call after it too; 0 fails none.
  void FailCall(int call, int32_t code, bool and_every_later = false);

  const std::vector<FileCallRecord>& calls() const { return calls_; }
  // Each report shown, as title "|" text.
  const std::vector<std::string>& reports() const { return reports_; }
  // Closes every handle that a run left open (a failed run closes nothing),
  // so that the next run finds the files free.
  void CloseLeftHandles();

  int32_t OpenForReading(const std::string& path, FileHandle* handle) override;
  int32_t CreateForWriting(const std::string& path,
                           FileHandle* handle) override;
  FileKind KindOf(FileHandle handle) override;
  int32_t Read(FileHandle handle, char* buffer, uint32_t size,
               uint32_t* delivered) override;
  int32_t Write(FileHandle handle, const char* data, uint32_t size) override;
  int32_t Close(FileHandle handle) override;
  std::string RawCommandLine() override;
  std::size_t NextCharacter(std::string_view text, std::size_t pos) override;
  std::size_t ModulePath(const void* address, char* buffer,
                         std::size_t size) override;
  std::uintptr_t ModuleBase(const void* address) override;
  bool LeaveFailureToPlatform() override;
  void ShowErrorReport(std::string_view title, std::string_view text) override;
  void ShowLastResortReport(std::string_view title,
                            std::string_view text) override;
  [[noreturn]] void ExitProcess(int exit_code) override;

 private:
  // Records the start of a call; returns the injected code, or 0.
  int32_t Begin(FileCall call, const std::string& path, uint32_t size);
  int32_t Begin(FileCall call, FileHandle handle, uint32_t size);
  void End(int32_t result, uint32_t delivered = 0);
  // Records an open or a create of `path`; `open` makes the backend call.
  template <typename Open>
  int32_t RecordOpening(FileCall call, const std::string& path,
                        FileHandle* handle, Open open);

  Env* backend_;
  bool backend_allocations_count_;
  int fail_call_ = 0;
  int32_t fail_code_ = 0;
  bool fail_every_later_ = false;
  std::vector<FileCallRecord> calls_;
  std::vector<std::string> reports_;
  std::map<FileHandle, std::string> open_;
};

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_RECORDING_ENV_H_
