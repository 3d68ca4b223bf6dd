#ifndef NAMESCORE_PLATFORM_ENV_H_
#define NAMESCORE_PLATFORM_ENV_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace namescore {

// An operating-system file handle, opaque to the portable system.
using FileHandle = std::intptr_t;

// What a freshly created file turned out to be.
enum class FileKind {
  kCharacterDevice,  // every line end passes waiting output on
  kUnknown,          // the file layer refuses it
  kOther,            // disk files, pipes, sockets
};

// Everything the system asks of the operating system. Every file call
// returns 0 on success or a Windows error number (2 file not found, 3 path
// not found, 4 too many open files, 5 access denied, 32 sharing violation,
// 112 disk full, ...); each backend converts its native errors in one place.
class Env {
 public:
  virtual ~Env() = default;

  // Opens an existing file for reading; others may read it but not write or
  // delete it while it is open. A directory is refused.
  virtual int32_t OpenForReading(const std::string& path,
                                 FileHandle* handle) = 0;
  // Creates the file or empties an existing one, for writing, with the same
  // sharing. On failure an existing file is left exactly as it was.
  virtual int32_t CreateForWriting(const std::string& path,
                                   FileHandle* handle) = 0;
  virtual FileKind KindOf(FileHandle handle) = 0;
  // Reads up to `size` bytes; `*delivered` 0 means the physical end (a broken
  // pipe included). On failure nothing is delivered.
  virtual int32_t Read(FileHandle handle, char* buffer, uint32_t size,
                       uint32_t* delivered) = 0;
  // Writes all `size` bytes or fails; a failed write of a disk file leaves
  // the file as it was before the call.
  virtual int32_t Write(FileHandle handle, const char* data, uint32_t size) = 0;
  // Releases the handle; it is gone even when this reports a failure.
  virtual int32_t Close(FileHandle handle) = 0;

  // The process's raw command line, one text as Windows hands it over.
  virtual std::string RawCommandLine() = 0;
  // Index of the character after the one at `pos` in the ANSI code page,
  // never past the end of `text`.
  virtual std::size_t NextCharacter(std::string_view text, std::size_t pos) = 0;

  // Copies the full path of the module that holds `address` into `buffer`
  // (cut to fit) and returns its length; needs no heap memory.
  virtual std::size_t ModulePath(const void* address, char* buffer,
                                 std::size_t size) = 0;
  // The load address of the module that holds `address`.
  virtual std::uintptr_t ModuleBase(const void* address) = 0;

  // Asks the platform whether a failure nothing caught should be left to the
  // operating system (true) rather than reported by the system (false).
  virtual bool LeaveFailureToPlatform() = 0;
  // Shows the error report (stop icon, one acknowledgement) and returns only
  // once it has been acknowledged. Neither report needs heap memory.
  virtual void ShowErrorReport(std::string_view title,
                               std::string_view text) = 0;
  // Shows the last-resort report (no icon, one acknowledgement).
  virtual void ShowLastResortReport(std::string_view title,
                                    std::string_view text) = 0;
  [[noreturn]] virtual void ExitProcess(int exit_code) = 0;
};

// The backend of the platform the program was built for. `argc` and `argv`
// are those of main; a platform with a raw command line of its own may
// ignore them. It is made first, before anything is opened; nullptr when
// the platform cannot give the process what every run needs (on POSIX,
// /dev/null for a closed standard descriptor).
std::unique_ptr<Env> CreatePlatformEnv(int argc, char** argv);

}  // namespace namescore

#endif  // NAMESCORE_PLATFORM_ENV_H_
