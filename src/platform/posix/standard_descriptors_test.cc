/*
 * Closes standard descriptors in a child process, calls OpenClosedStandardDescriptors there and
 * has the child report the verdict as its exit code, 0 for right. The parent's own descriptors and
 * call table stay untouched. One test runs through the combinations of closed descriptors, the
 * other makes open() fail.
 */
#include "platform/posix/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace namescore {
namespace {

// True when `fd` is open on /dev/null with access `mode`.
bool OnDevNull(int fd, int mode) {
  struct stat null_status;
  struct stat status;
  if (stat("/dev/null", &null_status) != 0 || fstat(fd, &status) != 0) {
    return false;
  }
  // st_rdev is the device a node stands for, so this matches /dev/null itself; O_ACCMODE masks off
  // other status flags.
  return S_ISCHR(status.st_mode) && status.st_rdev == null_status.st_rdev &&
         (fcntl(fd, F_GETFL) & O_ACCMODE) == mode;
}

// Each case runs in a child process whose standard descriptors it closes.
class StandardDescriptorsDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StandardDescriptorsDeathTest, ClosedOnesAreOpenedOnDevNull) {
  // Bit fd of `closed` means that fd is closed: 5 (binary 101) closes 0 and 2 and keeps 1.
  for (int closed = 1; closed < 8; ++closed) {
    EXPECT_EXIT(
        {
          const int kept = open("/proc/self/exe", O_RDONLY);
          dup2(kept, 3);
          for (int fd = 0; fd < 3; ++fd) {
            if (closed & (1 << fd)) close(fd);
          }
          bool right = OpenClosedStandardDescriptors();
          for (int fd = 0; fd < 3; ++fd) {
            if (closed & (1 << fd)) {
              right = right && OnDevNull(fd, fd == 0 ? O_RDONLY : O_WRONLY);
            }
          }
          // An open descriptor is left alone, whatever it is.
          right = right && !OnDevNull(3, O_RDONLY) && fcntl(3, F_GETFD) != -1;
          _exit(right ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "closed descriptors, as bits: " << closed;
  }
}

TEST_F(StandardDescriptorsDeathTest, NoDevNullIsAFailure) {
  EXPECT_EXIT(
      {
        close(0);
        BackendSystemCalls().open = [](const char*, int, mode_t) {
          // Must not be EINTR, which Retrying would repeat forever.
          errno = ENOENT;
          return -1;
        };
        const bool opened = OpenClosedStandardDescriptors();
        _exit(!opened && fcntl(0, F_GETFD) == -1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace namescore
