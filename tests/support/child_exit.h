#ifndef NAMESCORE_TESTS_SUPPORT_CHILD_EXIT_H_
#define NAMESCORE_TESTS_SUPPORT_CHILD_EXIT_H_

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace namescore::testing_support {

// Waits for the child `pid` to end, for at most a minute: a child that is
// still running then is killed, so that a hang fails the test instead of
// holding it up. Its exit code; -1 when it ended by a signal or was killed.
inline int WaitForExitCode(pid_t pid) {
  for (int i = 0; i < 6000; ++i) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (ended < 0 && errno != EINTR) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_CHILD_EXIT_H_
