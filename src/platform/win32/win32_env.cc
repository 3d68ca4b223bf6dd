// The Win32 backend: the Windows calls themselves.
//
// Paths go to CreateFileA exactly as composed, whatever their length; every
// error number is GetLastError's, passed on unchanged.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/env.h"

namespace namescore {
namespace {

// The exception code under which a failure is shown to the unhandled-
// exception filter: "NSC" with the bits of an application's own error.
constexpr DWORD kFailureExceptionCode = 0xE04E5343;

// The longest report text is 1023 characters; one more for the zero byte.
constexpr std::size_t kMaxReportText = 1024;
constexpr std::size_t kMaxReportTitle = 64;

HANDLE ToHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The code of the call that has just failed. A failure that leaves no code
// (which Windows does not do for these calls) still counts as a failure.
int32_t LastError() {
  const DWORD error = GetLastError();
  return static_cast<int32_t>(error != ERROR_SUCCESS ? error
                                                     : ERROR_GEN_FAILURE);
}

int32_t Open(const std::string& path, DWORD access, DWORD creation,
             FileHandle* handle) {
  const HANDLE file =
      CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, creation,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = reinterpret_cast<FileHandle>(file);
  return 0;
}

// Takes back the bytes of a write that failed part-way, so that a disk file
// never holds a torn block.
void UndoPartialWrite(HANDLE file, uint32_t done) {
  if (GetFileType(file) != FILE_TYPE_DISK) return;
  LARGE_INTEGER back;
  back.QuadPart = -static_cast<LONGLONG>(done);
  if (SetFilePointerEx(file, back, nullptr, FILE_CURRENT)) SetEndOfFile(file);
}

// Copies `text` into `buffer` with a terminating zero byte, cut to fit.
void CopyTerminated(std::string_view text, char* buffer, std::size_t size) {
  const std::size_t length = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void Present(std::string_view title, std::string_view text, UINT flags) {
  char title_z[kMaxReportTitle];
  char text_z[kMaxReportText];
  CopyTerminated(title, title_z, sizeof(title_z));
  CopyTerminated(text, text_z, sizeof(text_z));
  MessageBoxA(nullptr, text_z, title_z, flags);
}

// Stands as the process's top-level filter while the unhandled-exception
// filter is asked: it claims the failure for the program's own report.
LONG WINAPI ClaimFailure(EXCEPTION_POINTERS* /*pointers*/) {
  return EXCEPTION_EXECUTE_HANDLER;
}

class Win32Env final : public Env {
 public:
  int32_t OpenForReading(const std::string& path, FileHandle* handle) override {
    return Open(path, GENERIC_READ, OPEN_EXISTING, handle);
  }

  int32_t CreateForWriting(const std::string& path,
                           FileHandle* handle) override {
    return Open(path, GENERIC_WRITE, CREATE_ALWAYS, handle);
  }

  FileKind KindOf(FileHandle handle) override {
    switch (GetFileType(ToHandle(handle))) {
      case FILE_TYPE_CHAR:
        return FileKind::kCharacterDevice;
      case FILE_TYPE_UNKNOWN:
        return FileKind::kUnknown;
      default:
        return FileKind::kOther;
    }
  }

  int32_t Read(FileHandle handle, char* buffer, uint32_t size,
               uint32_t* delivered) override {
    *delivered = 0;
    DWORD count = 0;
    if (!ReadFile(ToHandle(handle), buffer, size, &count, nullptr)) {
      // A pipe whose writer has gone is at its physical end.
      if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
      return LastError();
    }
    *delivered = count;
    return 0;
  }

  int32_t Write(FileHandle handle, const char* data, uint32_t size) override {
    const HANDLE file = ToHandle(handle);
    uint32_t done = 0;
    while (done < size) {
      DWORD written = 0;
      if (!WriteFile(file, data + done, size - done, &written, nullptr)) {
        // A failed call may still have written part of its bytes.
        const int32_t error = LastError();
        if (done + written > 0) UndoPartialWrite(file, done + written);
        return error;
      }
      if (written == 0) {
        // Success without progress would never end; the device took nothing.
        if (done > 0) UndoPartialWrite(file, done);
        return ERROR_WRITE_FAULT;
      }
      done += written;
    }
    return 0;
  }

  int32_t Close(FileHandle handle) override {
    return CloseHandle(ToHandle(handle)) ? 0 : LastError();
  }

  std::string RawCommandLine() override {
    const char* raw = GetCommandLineA();
    return raw != nullptr ? std::string(raw) : std::string();
  }

  std::size_t NextCharacter(std::string_view text, std::size_t pos) override {
    if (pos >= text.size()) return text.size();
    // CharNextA looks at this byte and the next one only; the copy ends the
    // text where the view ends.
    const char pair[3] = {text[pos],
                          pos + 1 < text.size() ? text[pos + 1] : '\0', '\0'};
    std::size_t step = static_cast<std::size_t>(CharNextA(pair) - pair);
    if (step == 0) step = 1;  // a zero byte is a character of its own
    return pos + step < text.size() ? pos + step : text.size();
  }

  std::size_t ModulePath(const void* address, char* buffer,
                         std::size_t size) override {
    if (size == 0) return 0;
    const HMODULE module = reinterpret_cast<HMODULE>(ModuleBase(address));
    const DWORD room = size < MAXDWORD ? static_cast<DWORD>(size) : MAXDWORD;
    return GetModuleFileNameA(module, buffer, room);
  }

  std::uintptr_t ModuleBase(const void* address) override {
    MEMORY_BASIC_INFORMATION region;
    if (address == nullptr ||
        VirtualQuery(address, &region, sizeof(region)) == 0) {
      return 0;
    }
    return reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  }

  // The failure goes to UnhandledExceptionFilter as an exception record of
  // our own code. Asked directly, the filter would hand it to the platform's
  // crash reporting (Windows Error Reporting; under Wine, winedbg's crash
  // dialog), so for the time of the call the process's top-level filter is
  // one that claims the failure. The filter answers "continue the search"
  // only when a debugger is attached, before any top-level filter is asked.
  bool LeaveFailureToPlatform() override {
    EXCEPTION_RECORD record;
    std::memset(&record, 0, sizeof(record));
    record.ExceptionCode = kFailureExceptionCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = __builtin_return_address(0);
    CONTEXT context;
    std::memset(&context, 0, sizeof(context));
    RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers = {&record, &context};

    const LPTOP_LEVEL_EXCEPTION_FILTER previous =
        SetUnhandledExceptionFilter(ClaimFailure);
    const LONG answer = UnhandledExceptionFilter(&pointers);
    SetUnhandledExceptionFilter(previous);
    return answer == EXCEPTION_CONTINUE_SEARCH;
  }

  void ShowErrorReport(std::string_view title, std::string_view text) override {
    Present(title, text, MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }

  void ShowLastResortReport(std::string_view title,
                            std::string_view text) override {
    Present(title, text, MB_OK);
  }

  [[noreturn]] void ExitProcess(int exit_code) override {
    ::ExitProcess(static_cast<UINT>(exit_code));
  }
};

}  // namespace

std::unique_ptr<Env> CreatePlatformEnv(int /*argc*/, char** /*argv*/) {
  return std::make_unique<Win32Env>();
}

}  // namespace namescore
