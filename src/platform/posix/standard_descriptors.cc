#include "platform/posix/standard_descriptors.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace namescore {

bool OpenClosedStandardDescriptors() {
  const SystemCalls& calls = BackendSystemCalls();
  for (int fd = 0; fd <= 2; ++fd) {
    if (calls.fcntl(fd, F_GETFD, nullptr) != -1 || errno != EBADF) continue;
    const int flags = (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY;
    // Every lower descriptor is open by now, so this one is the lowest
    // free descriptor and the one open() hands out.
    if (Retrying([&] { return calls.open("/dev/null", flags, 0); }) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace namescore
