/*
 * Wraps a backend Env, logging each file call and failing chosen ones. Begin adds a numbered
 * record and answers with the injected code, or 0 to go on; End completes that record with the
 * outcome. The allocation count is noted on both sides, so a test can tell which allocations fell
 * within a call. The wrapper's own bookkeeping runs under a Pause and leaves that count alone.
 * Queries that are not file calls go to the backend unrecorded, while reports are kept here.
 */
#include "support/recording_env.h"

#include <cstdlib>
#include <utility>

#include "support/allocation_faults.h"

namespace namescore::testing_support {

const char* FileCallName(FileCall call) {
  switch (call) {
    case FileCall::kOpen:
      return "open";
    case FileCall::kCreate:
      return "create";
    case FileCall::kRead:
      return "read";
    case FileCall::kWrite:
      return "write";
    case FileCall::kClose:
      return "close";
  }
  return "?";
}

namespace {

// Calls the backend, with its allocations counted or not.
template <typename Function>
auto CallBackend(bool allocations_count, Function function) {
  if (allocations_count) return function();
  // Lives until the return value has been built, so allocations for a returned string are paused
  // too.
  AllocationFaults::Pause pause;
  return function();
}

}  // namespace

RecordingEnv::RecordingEnv(Env* backend, bool backend_allocations_count)
    : backend_(backend),
      backend_allocations_count_(backend_allocations_count) {}

// Calls are numbered from 1 over the whole log, not from this call on. A call of 0 injects
// nothing, and a code of 0 lets the chosen call go through as usual.
void RecordingEnv::FailCall(int call, int32_t code, bool and_every_later) {
  fail_call_ = call;
  fail_code_ = code;
  fail_every_later_ = and_every_later;
}

// Goes straight to the backend, so these closes add no records, take no numbers and cannot be
// failed by FailCall.
void RecordingEnv::CloseLeftHandles() {
  AllocationFaults::Pause pause;
  for (const auto& [handle, path] : open_) backend_->Close(handle);
  open_.clear();
}

int32_t RecordingEnv::Begin(FileCall call, const std::string& path,
                            uint32_t size) {
  AllocationFaults::Pause pause;
  FileCallRecord record;
  record.call = call;
  record.path = path;
  record.size = size;
  record.allocations_before = AllocationFaults::count();
  calls_.push_back(std::move(record));
  // Taken after the push, so the first call is number 1. With fail_call_ 3, call 3 fails, and
  // calls 4, 5 and so on fail as well if fail_every_later_ is set.
  const int number = static_cast<int>(calls_.size());
  const bool fails =
      fail_call_ != 0 &&
      (number == fail_call_ || (fail_every_later_ && number > fail_call_));
  return fails ? fail_code_ : 0;
}

void RecordingEnv::End(int32_t result, uint32_t delivered) {
  // Completes the newest record, so no other recorded call may begin between a Begin and its End.
  FileCallRecord& record = calls_.back();
  record.result = result;
  record.delivered = delivered;
  record.allocations_after = AllocationFaults::count();
}

int32_t RecordingEnv::Begin(FileCall call, FileHandle handle, uint32_t size) {
  AllocationFaults::Pause pause;
  const auto it = open_.find(handle);
  // A handle that is not open here is logged with an empty path. The other Begin pauses again,
  // which is harmless because pauses nest.
  return Begin(call, it == open_.end() ? std::string() : it->second, size);
}

template <typename Open>
int32_t RecordingEnv::RecordOpening(FileCall call, const std::string& path,
                                    FileHandle* handle, Open open) {
  // An injected failure returns before the backend is asked: nothing is opened or created, and
  // *handle is left untouched.
  if (const int32_t fault = Begin(call, path, 0)) {
    End(fault);
    return fault;
  }
  const int32_t result = CallBackend(backend_allocations_count_, open);
  // The handle has a meaning only after success. Its path is kept for the records of later calls
  // and for CloseLeftHandles.
  if (result == 0) {
    AllocationFaults::Pause pause;
    open_[*handle] = path;
  }
  End(result);
  return result;
}

int32_t RecordingEnv::OpenForReading(const std::string& path,
                                     FileHandle* handle) {
  return RecordOpening(FileCall::kOpen, path, handle,
                       [&] { return backend_->OpenForReading(path, handle); });
}

int32_t RecordingEnv::CreateForWriting(const std::string& path,
                                       FileHandle* handle) {
  return RecordOpening(FileCall::kCreate, path, handle, [&] {
    return backend_->CreateForWriting(path, handle);
  });
}

FileKind RecordingEnv::KindOf(FileHandle handle) {
  // Not a file call for the log: it takes no number, so it does not shift the calls that FailCall
  // counts.
  return CallBackend(backend_allocations_count_,
                     [&] { return backend_->KindOf(handle); });
}

int32_t RecordingEnv::Read(FileHandle handle, char* buffer, uint32_t size,
                           uint32_t* delivered) {
  if (const int32_t fault = Begin(FileCall::kRead, handle, size)) {
    *delivered = 0;
    End(fault);
    return fault;
  }
  const int32_t result = CallBackend(backend_allocations_count_, [&] {
    return backend_->Read(handle, buffer, size, delivered);
  });
  // Reads *delivered even when the backend failed, so it must hold a value by then in that case
  // too.
  End(result, *delivered);
  return result;
}

int32_t RecordingEnv::Write(FileHandle handle, const char* data,
                            uint32_t size) {
  // A failed write passes none of its bytes on, so the backend's file stays as it was.
  if (const int32_t fault = Begin(FileCall::kWrite, handle, size)) {
    End(fault);
    return fault;
  }
  const int32_t result = CallBackend(backend_allocations_count_, [&] {
    return backend_->Write(handle, data, size);
  });
  End(result);
  return result;
}

int32_t RecordingEnv::Close(FileHandle handle) {
  // Unlike the other calls, an injected failure does not return at once: the backend must still
  // close the handle, or it would stay open there. Begin has to precede the erase, because it
  // looks up the path in open_.
  const int32_t fault = Begin(FileCall::kClose, handle, 0);
  {
    AllocationFaults::Pause pause;
    open_.erase(handle);
  }
  int32_t result = CallBackend(backend_allocations_count_,
                               [&] { return backend_->Close(handle); });
  // The injected code wins over whatever the backend answered.
  if (fault != 0) result = fault;
  End(result);
  return result;
}

std::string RecordingEnv::RawCommandLine() {
  return CallBackend(backend_allocations_count_,
                     [&] { return backend_->RawCommandLine(); });
}

std::size_t RecordingEnv::NextCharacter(std::string_view text,
                                        std::size_t pos) {
  return CallBackend(backend_allocations_count_,
                     [&] { return backend_->NextCharacter(text, pos); });
}

std::size_t RecordingEnv::ModulePath(const void* address, char* buffer,
                                     std::size_t size) {
  return CallBackend(backend_allocations_count_, [&] {
    return backend_->ModulePath(address, buffer, size);
  });
}

std::uintptr_t RecordingEnv::ModuleBase(const void* address) {
  return CallBackend(backend_allocations_count_,
                     [&] { return backend_->ModuleBase(address); });
}

bool RecordingEnv::LeaveFailureToPlatform() {
  return CallBackend(backend_allocations_count_,
                     [&] { return backend_->LeaveFailureToPlatform(); });
}

void RecordingEnv::ShowErrorReport(std::string_view title,
                                   std::string_view text) {
  // Paused so that a report can be stored even while every later allocation is set to fail. The
  // backend does not see it.
  AllocationFaults::Pause pause;
  reports_.push_back(std::string(title) + "|" + std::string(text));
}

void RecordingEnv::ShowLastResortReport(std::string_view title,
                                        std::string_view text) {
  AllocationFaults::Pause pause;
  // The prefix lets a test tell which of the two ways of reporting was used.
  reports_.push_back("last resort: " + std::string(title) + "|" +
                     std::string(text));
}

void RecordingEnv::ExitProcess(int exit_code) {
  backend_->ExitProcess(exit_code);
  std::abort();  // a backend's ExitProcess does not come back
}

}  // namespace namescore::testing_support
