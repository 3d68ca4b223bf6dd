#ifndef NAMESCORE_TESTS_SUPPORT_MEMORY_ENV_H_
#define NAMESCORE_TESTS_SUPPORT_MEMORY_ENV_H_

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"

namespace namescore::testing_support {

// An Env whose files live in memory. It records every block read and
// written, and fails any file call that `fault` asks it to fail, the way a
// test Env of a storage engine does.
class MemoryEnv : public Env {
 public:
  enum class Call { kOpen, kCreate, kRead, kWrite, kClose };

  std::map<std::string, std::string> files;
  std::set<std::string> character_devices;
  std::set<std::string> unknown_kinds;
  std::string command_line = "prog";
  std::vector<uint32_t> read_sizes;
  std::vector<uint32_t> write_sizes;
  // Off: Read and Write keep no record of their sizes, so that they need no
  // memory of their own (a written file needs none within its capacity).
  bool record_block_sizes = true;
  std::vector<std::string> reports;
  int file_calls = 0;
  // Called before every file call with the call and its 1-based number; a
  // non-zero answer fails the call with that code.
  std::function<int32_t(Call, int)> fault;

  int32_t OpenForReading(const std::string& path, FileHandle* handle) override {
    if (int32_t error = Fault(Call::kOpen)) return error;
    if (files.count(path) == 0) return 2;
    return NewHandle(path, false, handle);
  }
  int32_t CreateForWriting(const std::string& path,
                           FileHandle* handle) override {
    if (int32_t error = Fault(Call::kCreate)) return error;
    files[path].clear();
    return NewHandle(path, true, handle);
  }
  FileKind KindOf(FileHandle handle) override {
    const std::string& path = open_.at(handle).path;
    if (character_devices.count(path)) return FileKind::kCharacterDevice;
    if (unknown_kinds.count(path)) return FileKind::kUnknown;
    return FileKind::kOther;
  }
  int32_t Read(FileHandle handle, char* buffer, uint32_t size,
               uint32_t* delivered) override {
    *delivered = 0;
    if (int32_t error = Fault(Call::kRead)) return error;
    OpenFile& file = open_.at(handle);
    const std::string& data = files[file.path];
    const std::size_t left = data.size() - file.offset;
    const std::size_t take = left < size ? left : size;
    std::memcpy(buffer, data.data() + file.offset, take);
    file.offset += take;
    *delivered = static_cast<uint32_t>(take);
    if (record_block_sizes) read_sizes.push_back(size);
    return 0;
  }
  int32_t Write(FileHandle handle, const char* data, uint32_t size) override {
    if (int32_t error = Fault(Call::kWrite)) return error;
    files[open_.at(handle).path].append(data, size);
    if (record_block_sizes) write_sizes.push_back(size);
    return 0;
  }
  int32_t Close(FileHandle handle) override {
    open_.erase(handle);
    if (int32_t error = Fault(Call::kClose)) return error;
    return 0;
  }
  std::string RawCommandLine() override { return command_line; }
  std::size_t NextCharacter(std::string_view text, std::size_t pos) override {
    return pos < text.size() ? pos + 1 : text.size();
  }
  std::size_t ModulePath(const void*, char* buffer, std::size_t size) override {
    const char kPath[] = "C:\\Test\\namescore.exe";
    const std::size_t length =
        sizeof(kPath) - 1 < size ? sizeof(kPath) - 1 : size;
    std::memcpy(buffer, kPath, length);
    return length;
  }
  // Every address counts as lying in a module loaded at the 16 MiB boundary
  // below it, so that offsets keep to eight digits.
  std::uintptr_t ModuleBase(const void* address) override {
    return reinterpret_cast<std::uintptr_t>(address) &
           ~std::uintptr_t{0xFFFFFF};
  }
  bool LeaveFailureToPlatform() override { return false; }
  void ShowErrorReport(std::string_view title, std::string_view text) override {
    reports.push_back(std::string(title) + "|" + std::string(text));
  }
  void ShowLastResortReport(std::string_view title,
                            std::string_view text) override {
    reports.push_back(std::string(title) + "|" + std::string(text));
  }
  [[noreturn]] void ExitProcess(int exit_code) override {
    std::exit(exit_code);
  }

  std::size_t open_handles() const { return open_.size(); }

 private:
  struct OpenFile {
    std::string path;
    bool writing;
    std::size_t offset;
  };

  int32_t Fault(Call call) {
    ++file_calls;
    return fault ? fault(call, file_calls) : 0;
  }
  int32_t NewHandle(const std::string& path, bool writing, FileHandle* handle) {
    *handle = next_handle_++;
    open_[*handle] = OpenFile{path, writing, 0};
    return 0;
  }

  std::map<FileHandle, OpenFile> open_;
  FileHandle next_handle_ = 100;
};

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_MEMORY_ENV_H_
