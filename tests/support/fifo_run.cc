/*
 * Starts the program in a child process whose list file is a FIFO and keeps the writing end in the
 * parent. The constructor forks and connects, Send pushes bytes, and Finish closes the pipe and
 * collects the exit code and the captured standard error. FeedUntilOutOfMemory drives such a run
 * from outside, watching the result file grow to learn how far it has come.
 */
#include "support/fifo_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

namespace namescore::testing_support {

FifoRun::FifoRun(const ScopedDir& dir, const std::string& result_name,
                 const ProgramOptions& options) {
  // Makes a write to a FIFO without a reader return an error, which Send reports as false, instead
  // of killing the test process.
  signal(SIGPIPE, SIG_IGN);
  mkfifo((dir / "list.txt").c_str(), 0600);
  const std::string err_path = capture_ / "stderr";
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    PrepareChild(options);
    const std::string binary = NamescoreBinary();
    execl(binary.c_str(), binary.c_str(), dir.path().c_str(), "set.txt",
          result_name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Opening a FIFO for writing blocks until the other side opens it for reading, so construction
  // ends once the run has its list open.
  writer_ = open((dir / "list.txt").c_str(), O_WRONLY);
}

FifoRun::~FifoRun() {
  // Finish sets pid_ to -1, so a run that was already finished is not waited for twice.
  if (pid_ > 0) Finish();
}

bool FifoRun::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        write(writer_, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

ProgramResult FifoRun::Finish() {
  // Must come before the wait: the child sees end of input only when the writing end is closed.
  if (writer_ >= 0) close(writer_);
  writer_ = -1;
  ProgramResult result;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.standard_error = capture_.Read("stderr");
  return result;
}

bool WaitForSize(const std::string& path, std::uintmax_t size) {
  for (int i = 0; i < 6000; ++i) {
    std::error_code error;
    // A file that does not exist yet sets the error and is tried again.
    if (std::filesystem::file_size(path, error) == size && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

FailureAfterTwoBlocks FeedUntilOutOfMemory(FifoRun& run,
                                           const std::string& result_path) {
  FailureAfterTwoBlocks failure;
  failure.last_name = std::string(91, 'n');
  // 4 + 91 + 2 bytes make 97, and the "0\r\n" added to the expected text brings each record to
  // 100.
  const std::string record = "id\r\n" + failure.last_name + "\r\n";
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    if (!run.Send(record)) return failure;
    expected += record + "0\r\n";
  }
  // Of the 300 expected bytes, 256 are two blocks of 128; the other 44 do not fill a third.
  if (!WaitForSize(result_path, 256)) return failure;
  const std::string endless(1 << 20, 'x');
  while (run.Send(endless)) {
  }
  failure.fed = true;
  failure.whole_blocks = expected.substr(0, 256);
  return failure;
}

}  // namespace namescore::testing_support
