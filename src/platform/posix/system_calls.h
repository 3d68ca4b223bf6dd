#ifndef NAMESCORE_PLATFORM_POSIX_SYSTEM_CALLS_H_
#define NAMESCORE_PLATFORM_POSIX_SYSTEM_CALLS_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace namescore {

// Every system call the POSIX backend makes on a file, behind one thin seam
// that a test can replace, so that any call can fail with any errno (or be
// interrupted first). Each entry behaves exactly as the call it is named
// after: -1 and errno on failure.
struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  // fcntl with a lock argument (F_OFD_SETLK) or none (F_GETFD).
  int (*fcntl)(int fd, int command, struct flock* lock);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*close)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*fstat)(int fd, struct stat* status);
  off_t (*lseek)(int fd, off_t offset, int whence);
};

// The operating system's own calls.
const SystemCalls& RealSystemCalls();

// The calls the backend makes: the real ones unless a test has put others
// in their place (and it puts the real ones back when it is done).
SystemCalls& BackendSystemCalls();

// Makes `call` again for as long as it is interrupted (EINTR); its result,
// with -1 and errno on any other failure.
template <typename Call>
auto Retrying(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace namescore

#endif  // NAMESCORE_PLATFORM_POSIX_SYSTEM_CALLS_H_
