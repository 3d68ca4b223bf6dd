#ifndef NAMESCORE_TESTS_SUPPORT_TERMINAL_SESSION_H_
#define NAMESCORE_TESTS_SUPPORT_TERMINAL_SESSION_H_

#include <sys/types.h>

#include <functional>
#include <string>

namespace namescore::testing_support {

// A child process whose standard input, output and error are a raw
// pseudo-terminal (no line discipline changes a byte either way), with the
// master side in this process.
class TerminalSession {
 public:
  // Forks; the child runs `child` and then ends with _exit(0). `pid()` is
  // negative when the terminal could not be had.
  explicit TerminalSession(const std::function<void()>& child);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Ends a child that is still there.
  ~TerminalSession();

  pid_t pid() const { return pid_; }

  // What the child has shown, read until `marker` has arrived, the child's
  // side is closed, or ten seconds have passed.
  std::string ReadUntil(const std::string& marker);
  // The number of read calls the child has completed so far.
  long ReadCalls() const;
  // True once the child has completed `after_read_calls` read calls in all
  // and sits in a read of its standard input; false when it ended first (or
  // after ten seconds). Typed bytes are thereby seen to be taken.
  bool WaitsForInput(long after_read_calls = 0);
  // Types `bytes` on the terminal.
  void Type(const std::string& bytes);
  // Everything shown from now until the child's side is closed.
  std::string ReadToEnd();
  // The child's exit code once it has ended; -1 after a signal or a hang.
  int ExitCode();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_TERMINAL_SESSION_H_
