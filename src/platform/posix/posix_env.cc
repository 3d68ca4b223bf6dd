// The POSIX backend: Linux stands in for the Windows calls.
//
// Paths: every "\" of a composed path goes to the system as "/".
//
// Sharing: FILE_SHARE_READ is emulated with open-file-description locks on
// regular files. Opening for reading takes a shared lock; creating for
// writing takes an exclusive lock before anything is truncated. A lock held
// by another open file is a sharing violation (32), and the file is left
// exactly as it was.
//
// Error numbers, converted in WindowsError() alone:
//   ENOENT                       2 (file not found) when the file's
//                                directory exists, else 3 (path not found)
//   ENOTDIR                      3
//   EMFILE, ENFILE               4 (too many open files)
//   EACCES, EPERM, EROFS, EISDIR 5 (access denied); so is opening a directory
//   a conflicting lock, EBUSY,   32 (sharing violation)
//   ETXTBSY
//   EPIPE                        232 (the pipe is being closed)
//   ENOSPC, EDQUOT               112 (disk full)
//   ENAMETOOLONG                 206 (file name too long)
//   EFBIG                        223 (file too large)
//   EIO                          1117 (I/O device error)
//   ELOOP                        1921 (cannot resolve the name)
//   a write that takes nothing   29 (write fault)
//   any other                    the errno itself, except that a number with
//                                a message of its own (2, 3, 4, 5, 100, 101,
//                                106) becomes 31 (general failure)
//
// Interrupted calls (EINTR) are made again and never reported. Every call
// on a file goes through BackendSystemCalls(), so tests can make any of
// them fail.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/posix/raw_command_line.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/system_calls.h"

namespace namescore {
namespace {

constexpr int32_t kFileNotFound = 2;
constexpr int32_t kPathNotFound = 3;
constexpr int32_t kTooManyOpenFiles = 4;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kWriteFault = 29;
constexpr int32_t kGeneralFailure = 31;
constexpr int32_t kSharingViolation = 32;
constexpr int32_t kDiskFull = 112;
constexpr int32_t kFileNameTooLong = 206;
constexpr int32_t kFileTooLarge = 223;
constexpr int32_t kPipeClosing = 232;
constexpr int32_t kIoDeviceError = 1117;
constexpr int32_t kCannotResolveName = 1921;

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

bool ParentDirectoryExists(const std::string& native_path) {
  const std::size_t slash = native_path.find_last_of('/');
  std::string parent;
  if (slash == std::string::npos) {
    parent = ".";
  } else if (slash == 0) {
    parent = "/";
  } else {
    parent = native_path.substr(0, slash);
  }
  struct stat status;
  return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The one place where native errors become Windows error numbers.
int32_t WindowsError(int error, const std::string& native_path = {}) {
  switch (error) {
    case ENOENT:
      return ParentDirectoryExists(native_path) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kAccessDenied;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return kSharingViolation;
    case EPIPE:
      return kPipeClosing;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENAMETOOLONG:
      return kFileNameTooLong;
    case EFBIG:
      return kFileTooLarge;
    case EIO:
      return kIoDeviceError;
    case ELOOP:
      return kCannotResolveName;
    default:
      // Never pass a number that has a message of its own.
      if (error == 2 || error == 3 || error == 4 || error == 5 ||
          error == 100 || error == 101 || error == 106) {
        return kGeneralFailure;
      }
      return static_cast<int32_t>(error);
  }
}

const SystemCalls& Sys() { return BackendSystemCalls(); }

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  return Retrying([&] { return Sys().open(path, flags, mode); });
}

// Takes a whole-file lock for this open file; false on a conflict or error
// (errno says which).
bool LockWholeFile(int fd, short type) {
  struct flock lock;
  std::memset(&lock, 0, sizeof(lock));
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return Retrying([&] { return Sys().fcntl(fd, F_OFD_SETLK, &lock); }) == 0;
}

int32_t LockError() {
  return (errno == EAGAIN || errno == EACCES) ? kSharingViolation
                                              : WindowsError(errno);
}

// Writes what it can of `bytes`; it gives up at the first failure, so an
// unwritable standard error never holds the process up.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written =
        Retrying([&] { return Sys().write(fd, bytes.data(), bytes.size()); });
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Writes `text` to a terminal with the control bytes that a terminal would
// act on shown as \xNN; the report's own line ends (CR LF) pass unchanged.
void WriteForTerminal(int fd, std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::size_t plain_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c >= 0x20 && c != 0x7F) continue;
    WriteAll(fd, text.substr(plain_start, i - plain_start));
    const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    WriteAll(fd, std::string_view(escaped, sizeof(escaped)));
    plain_start = i + 1;
  }
  WriteAll(fd, text.substr(plain_start));
}

class PosixEnv final : public Env {
 public:
  PosixEnv(int argc, char** argv)
      : raw_command_line_(
            BuildCommandLine(std::vector<std::string>(argv, argv + argc))) {
    // Failed writes to a closed pipe or past a size limit come back as
    // errors instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
  }

  int32_t OpenForReading(const std::string& path, FileHandle* handle) override {
    const std::string native = NativePath(path);
    const int fd =
        OpenRetrying(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return WindowsError(errno, native);
    struct stat status;
    if (Sys().fstat(fd, &status) != 0)
      return CloseAfterFailure(fd, WindowsError(errno));
    if (S_ISDIR(status.st_mode)) return CloseAfterFailure(fd, kAccessDenied);
    if (S_ISREG(status.st_mode) && !LockWholeFile(fd, F_RDLCK)) {
      return CloseAfterFailure(fd, LockError());
    }
    *handle = fd;
    return 0;
  }

  int32_t CreateForWriting(const std::string& path,
                           FileHandle* handle) override {
    const std::string native = NativePath(path);
    // Not O_TRUNC: nothing may be emptied before the lock is held.
    const int fd = OpenRetrying(
        native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return WindowsError(errno, native);
    struct stat status;
    if (Sys().fstat(fd, &status) != 0)
      return CloseAfterFailure(fd, WindowsError(errno));
    if (S_ISREG(status.st_mode)) {
      if (!LockWholeFile(fd, F_WRLCK))
        return CloseAfterFailure(fd, LockError());
      if (Retrying([&] { return Sys().ftruncate(fd, 0); }) != 0)
        return CloseAfterFailure(fd, WindowsError(errno));
    }
    *handle = fd;
    return 0;
  }

  FileKind KindOf(FileHandle handle) override {
    struct stat status;
    if (Sys().fstat(static_cast<int>(handle), &status) != 0)
      return FileKind::kUnknown;
    if (S_ISCHR(status.st_mode)) return FileKind::kCharacterDevice;
    if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) ||
        S_ISSOCK(status.st_mode) || S_ISBLK(status.st_mode)) {
      return FileKind::kOther;
    }
    return FileKind::kUnknown;
  }

  int32_t Read(FileHandle handle, char* buffer, uint32_t size,
               uint32_t* delivered) override {
    *delivered = 0;
    const ssize_t count = Retrying(
        [&] { return Sys().read(static_cast<int>(handle), buffer, size); });
    if (count < 0) return WindowsError(errno);
    *delivered = static_cast<uint32_t>(count);
    return 0;
  }

  int32_t Write(FileHandle handle, const char* data, uint32_t size) override {
    const int fd = static_cast<int>(handle);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t count = Sys().write(fd, data + done, size - done);
      if (count > 0) {
        done += static_cast<std::size_t>(count);
        continue;
      }
      if (count == 0) {
        // A device that takes nothing would keep this loop going for ever.
        if (done > 0) UndoPartialWrite(fd, done);
        return kWriteFault;
      }
      if (errno == EINTR) continue;
      const int error = errno;
      if (done > 0) UndoPartialWrite(fd, done);
      return WindowsError(error);
    }
    return 0;
  }

  int32_t Close(FileHandle handle) override {
    // Linux releases the descriptor even when close() is interrupted, so
    // EINTR is no failure and the call is not made again.
    if (Sys().close(static_cast<int>(handle)) != 0 && errno != EINTR) {
      return WindowsError(errno);
    }
    return 0;
  }

  std::string RawCommandLine() override { return raw_command_line_; }

  std::size_t NextCharacter(std::string_view text, std::size_t pos) override {
    // A single-byte code page: one byte is one character.
    return pos < text.size() ? pos + 1 : text.size();
  }

  std::size_t ModulePath(const void* /*address*/, char* buffer,
                         std::size_t size) override {
    if (size == 0) return 0;
    const ssize_t length = readlink("/proc/self/exe", buffer, size);
    return length < 0 ? 0 : static_cast<std::size_t>(length);
  }

  std::uintptr_t ModuleBase(const void* address) override {
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0) return 0;
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }

  bool LeaveFailureToPlatform() override { return false; }

  // The error report's text ends in its own CR LF.
  void ShowErrorReport(std::string_view title, std::string_view text) override {
    Present(title, text, "");
  }

  // The last-resort text has no line end of its own; on a stream it gets
  // the report's CR LF.
  void ShowLastResortReport(std::string_view title,
                            std::string_view text) override {
    Present(title, text, "\r\n");
  }

  [[noreturn]] void ExitProcess(int exit_code) override {
    std::exit(exit_code);
  }

 private:
  static int32_t CloseAfterFailure(int fd, int32_t error) {
    Sys().close(fd);
    return error;
  }

  // Takes back the `done` bytes of a write that failed part-way, so that a
  // disk file holds whole blocks only. When that cannot be done (truncating
  // fails), the file keeps the whole blocks and the `done` bytes the system
  // took, never more; the caller reports the write's own failure either way.
  static void UndoPartialWrite(int fd, std::size_t done) {
    struct stat status;
    if (Sys().fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
    const off_t end = Sys().lseek(fd, 0, SEEK_CUR);
    if (end < 0) return;
    const off_t start = end - static_cast<off_t>(done);
    if (Retrying([&] { return Sys().ftruncate(fd, start); }) == 0)
      Sys().lseek(fd, start, SEEK_SET);
  }

  // On standard error: the title line, then the text and `ending`. When
  // somebody sits at a terminal, control bytes are shown escaped and the
  // process waits for Enter before it goes on. A failed write or read ends
  // the report early; it never holds the process up.
  static void Present(std::string_view title, std::string_view text,
                      std::string_view ending) {
    const bool terminal = isatty(STDERR_FILENO) == 1;
    if (!terminal) {
      WriteAll(STDERR_FILENO, title);
      WriteAll(STDERR_FILENO, "\r\n");
      WriteAll(STDERR_FILENO, text);
      WriteAll(STDERR_FILENO, ending);
      return;
    }
    WriteForTerminal(STDERR_FILENO, title);
    WriteAll(STDERR_FILENO, "\r\n");
    WriteForTerminal(STDERR_FILENO, text);
    WriteAll(STDERR_FILENO, ending);
    if (isatty(STDIN_FILENO) != 1) return;
    WriteAll(STDERR_FILENO, "[Press Enter]");
    // The end of input or a failed read ends the wait as Enter does.
    char c = 0;
    for (;;) {
      const ssize_t count =
          Retrying([&] { return Sys().read(STDIN_FILENO, &c, 1); });
      if (count <= 0 || c == '\n') break;
    }
  }

  std::string raw_command_line_;
};

}  // namespace

std::unique_ptr<Env> CreatePlatformEnv(int argc, char** argv) {
  // First of all, before anything is opened: a closed standard descriptor
  // would otherwise become the list or result file, and the error report
  // would be written into it.
  if (!OpenClosedStandardDescriptors()) return nullptr;
  return std::make_unique<PosixEnv>(argc, argv);
}

}  // namespace namescore
