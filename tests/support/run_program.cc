/*
 * Runs a program as a child process with its output and error captured in files of a temporary
 * folder. Plain runs go through Spawn; with any option set, RunProgram forks, redirects the
 * standard descriptors, calls PrepareChild and execs. Both paths meet in one wait, and the files
 * are read only after it.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/scoped_dir.h"

namespace namescore::testing_support {

namespace {

pid_t Spawn(const std::vector<char*>& args, const std::string& out_path,
            const std::string& err_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The program gets standard input, output and error and nothing else.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  // A failed spawn becomes -1, for which RunProgram returns a result with the default exit_code of
  // -1.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) !=
      0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Sets both the soft and the hard limit; 0 leaves the limit as it is.
void SetLimit(int resource, unsigned long long value) {
  if (value == 0) return;
  struct rlimit limit;
  limit.rlim_cur = value;
  limit.rlim_max = value;
  setrlimit(resource, &limit);
}

}  // namespace

void PrepareChild(const ProgramOptions& options) {
  // The program gets standard input, output and error and nothing else.
  close_range(3, ~0u, 0);
  SetLimit(RLIMIT_AS, options.address_space_limit);
  SetLimit(RLIMIT_NOFILE, options.open_files_limit);
  SetLimit(RLIMIT_FSIZE, options.file_size_limit);
  // Without the private remount the tmpfs could spread to the parent's namespace and cover its
  // /dev too. This needs root, so it comes before setuid.
  if (options.without_devices &&
      (unshare(CLONE_NEWNS) != 0 ||
       mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
       mount("none", "/dev", "tmpfs", 0, nullptr) != 0)) {
    _exit(125);
  }
  for (int fd = 0; fd < 3; ++fd) {
    // A mask of 5, for example, closes 0 and 2 and leaves standard output open.
    if (options.closed_standard_descriptors & (1 << fd)) close(fd);
  }
  // The group changes first: once setuid has given up root, setgid would be refused.
  if (options.gid >= 0 && setgid(static_cast<gid_t>(options.gid)) != 0)
    _exit(126);
  if (options.uid >= 0 && setuid(static_cast<uid_t>(options.uid)) != 0)
    _exit(126);
}

std::string NamescoreBinary() { return NAMESCORE_BINARY; }

ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const ProgramOptions& options) {
  ScopedDir capture;
  const std::string out_path = capture / "stdout";
  const std::string err_path = capture / "stderr";
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const bool plain =
      options.uid < 0 && options.gid < 0 && options.address_space_limit == 0 &&
      options.open_files_limit == 0 && options.file_size_limit == 0 &&
      options.closed_standard_descriptors == 0 && !options.without_devices;
  // Without options the child is spawned, which stays cheap in a large
  // (sanitized) test process; the options need code in the forked child.
  const pid_t pid = plain ? Spawn(args, out_path, err_path) : fork();
  if (pid == 0) {
    // These files are opened before PrepareChild, which may cover /dev and which closes the
    // surplus descriptors once dup2 has copied them to 0, 1 and 2.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    PrepareChild(options);
    execv(args[0], args.data());
    // Reached only when exec fails. _exit skips destructors, so the child does not remove the
    // capture folder that the parent still reads.
    _exit(127);
  }
  ProgramResult result;
  if (pid < 0) return result;
  int status = 0;
  // Only a wait interrupted by a signal is tried again.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.standard_output = capture.Read("stdout");
  result.standard_error = capture.Read("stderr");
  return result;
}

}  // namespace namescore::testing_support
