/*
 * Keeps two tables of file calls: a constant one that forwards to the operating system, and a
 * changeable copy of it. BackendSystemCalls returns the copy by reference, so assigning one entry
 * or the whole table redirects later calls through it.
 */
#include "platform/posix/system_calls.h"

#include <unistd.h>

namespace namescore {
namespace {

// Entries are matched by position, so their order must be that of the members of SystemCalls.
constexpr SystemCalls kRealSystemCalls = {
    [](const char* path, int flags, mode_t mode) {
      return ::open(path, flags, mode);
    },
    [](int fd, int command, struct flock* lock) {
      return ::fcntl(fd, command, lock);
    },
    [](int fd, void* buffer, std::size_t size) {
      return ::read(fd, buffer, size);
    },
    [](int fd, const void* data, std::size_t size) {
      return ::write(fd, data, size);
    },
    [](int fd) { return ::close(fd); },
    [](int fd, off_t length) { return ::ftruncate(fd, length); },
    [](int fd, struct stat* status) { return ::fstat(fd, status); },
    [](int fd, off_t offset, int whence) {
      return ::lseek(fd, offset, whence);
    },
};

SystemCalls backend_system_calls = kRealSystemCalls;

}  // namespace

const SystemCalls& RealSystemCalls() { return kRealSystemCalls; }

SystemCalls& BackendSystemCalls() { return backend_system_calls; }

}  // namespace namescore
