/*
 * Runs a function in a forked child on a raw pseudo-terminal, so that a test can type to it and
 * read what it shows. ReadUntil, WaitsForInput and ExitCode poll for a bounded number of tries,
 * and the child's state comes from Linux's /proc. Once reaped_ is set the exit status has been
 * collected, and the destructor must not signal that pid, which may belong to another process by
 * then.
 */
#include "support/terminal_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace namescore::testing_support {
namespace {

constexpr int kTenSecondsIn10Ms = 1000;
constexpr int kTenSecondsInMs = 10000;

// Whether process `pid` is inside read(0, ...) now, from its
// /proc/<pid>/syscall: the call's number, then its arguments.
bool ReadsStandardInput(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first_argument;
  // For a process that is not blocked the file holds the word "running" in place of a number, so
  // the extraction fails.
  if (!(in >> number >> first_argument)) return false;
  return number == SYS_read && first_argument == "0x0";
}

// The number of read calls that process `pid` has completed, from
// /proc/<pid>/io; -1 when it cannot be had.
long CompletedReads(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long value = -1;
  while (in >> field >> value) {
    if (field == "syscr:") return value;
  }
  return -1;
}

}  // namespace

TerminalSession::TerminalSession(const std::function<void()>& child) {
  termios settings{};
  cfmakeraw(&settings);
  // Output still buffered would be copied by the fork and could be written twice.
  std::fflush(nullptr);
  pid_ = forkpty(&master_, nullptr, &settings, nullptr);
  if (pid_ == 0) {
    child();
    _exit(0);
  }
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

std::string TerminalSession::ReadUntil(const std::string& marker) {
  std::string seen;
  for (int i = 0; i < kTenSecondsIn10Ms; ++i) {
    // An empty marker never ends the loop, which is what ReadToEnd relies on. Bytes that arrive
    // behind the marker in the same read are returned too and do not come again.
    if (!marker.empty() && seen.find(marker) != std::string::npos) break;
    pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    char buffer[512];
    const ssize_t count = read(master_, buffer, sizeof(buffer));
    // The child's side closed: EIO on Linux.
    if (count <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(count));
  }
  return seen;
}

long TerminalSession::ReadCalls() const { return CompletedReads(pid_); }

bool TerminalSession::WaitsForInput(long after_read_calls) {
  for (int i = 0; i < kTenSecondsInMs; ++i) {
    // Both tests are needed: if ReadCalls() gave 3 before typing, WaitsForInput(4) does not
    // mistake the old, still blocked read for a new one.
    if (CompletedReads(pid_) >= after_read_calls && ReadsStandardInput(pid_))
      return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return false;
    }
    poll(nullptr, 0, 1);
  }
  return false;
}

void TerminalSession::Type(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) < 0) return;
}

std::string TerminalSession::ReadToEnd() { return ReadUntil(""); }

int TerminalSession::ExitCode() {
  // A status can be collected only once, so a second call, or one after WaitsForInput saw the
  // child end, gives -1.
  if (reaped_) return -1;
  for (int i = 0; i < 6 * kTenSecondsInMs; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    poll(nullptr, 0, 1);
  }
  return -1;
}

}  // namespace namescore::testing_support
