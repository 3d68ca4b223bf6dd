/*
 * Sets up the surroundings in which the tests run Windows programs: a temporary folder with copies
 * of the executables, a Wine prefix, an X display and a running wineserver. Create has to come
 * before Get; Google Test then calls SetUp before the first test and TearDown after the last. Wine
 * gets its settings through environment variables of this process. Started as root, the session
 * runs programs as an unprivileged user, so files go through HandOver first. Readiness is set in
 * the last step, and TearDown undoes whatever parts exist.
 */
#include "win32/wine_session.h"

#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace namescore::testing_support {
namespace {

namespace fs = std::filesystem;

WineSession* the_session = nullptr;

std::string Describe(const ProgramResult& result) {
  return "exit code " + std::to_string(result.exit_code) + "\n" +
         result.standard_output + result.standard_error;
}

}  // namespace

WineSession& WineSession::Get() { return *the_session; }

WineSession* WineSession::Create() {
  the_session = new WineSession();
  return the_session;
}

std::string WineSession::WindowsPath(const std::string& linux_path) {
  // Wine maps drive Z: to the root folder, so /tmp/a becomes Z:\tmp\a. The path must be absolute.
  std::string path = "Z:" + linux_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

ProgramResult WineSession::Run(const std::vector<std::string>& argv) const {
  ProgramOptions options;
  if (switch_user_) {
    options.uid = static_cast<int>(uid_);
    options.gid = static_cast<int>(gid_);
  }
  return RunProgram(argv, options);
}

void WineSession::HandOver(const std::string& path) const {
  if (!switch_user_) return;
  std::error_code ignored;
  // lchown changes a symbolic link itself and never the file it points to, which may lie outside
  // the folder.
  lchown(path.c_str(), uid_, gid_);
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(path, ignored)) {
    lchown(entry.path().c_str(), uid_, gid_);
  }
}

void WineSession::SetUp() {
  std::string pattern =
      (fs::temp_directory_path() / "namescore-wine-XXXXXX").string();
  // mkdtemp writes the final name into the string it is given.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "no temporary folder";
  root_ = pattern;

  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    uid_ = nobody != nullptr ? nobody->pw_uid : 65534;
    gid_ = nobody != nullptr ? nobody->pw_gid : 65534;
    switch_user_ = true;
  }

  fs::create_directories(root_ + "/bin");
  fs::create_directories(root_ + "/home");
  fs::create_directories(root_ + "/prefix");
  program_ = root_ + "/bin/namescore.exe";
  driver_ = root_ + "/bin/namescore_driver.exe";
  version_reader_ = root_ + "/bin/namescore_version_reader.exe";
  fs::copy_file(NAMESCORE_BINARY, program_);
  fs::copy_file(NAMESCORE_DRIVER, driver_);
  fs::copy_file(NAMESCORE_VERSION_READER, version_reader_);
  // Comes before the hand-over, so the disk changes owner too, and before any child starts, so
  // that all of them inherit the mount.
  if (switch_user_) MountSmallDisk();
  HandOver(root_);

  setenv("HOME", (root_ + "/home").c_str(), 1);
  setenv("WINEPREFIX", (root_ + "/prefix").c_str(), 1);
  setenv("WINEARCH", "win32", 1);
  setenv("WINEDEBUG", "-all", 1);
  // No Mono or Gecko installer, and no menu entries in the home folder.
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
  setenv("LC_ALL", "C.UTF-8", 1);

  StartDisplay();
  // A fatal failure in StartDisplay returns only from there, so it has to be asked for here.
  if (testing::Test::HasFatalFailure()) return;

  const ProgramResult server = Run({NAMESCORE_WINESERVER, "-p"});
  ASSERT_EQ(server.exit_code, 0) << "wineserver: " << Describe(server);
  // Set at once, so that the server is stopped even if a later step fails.
  wineserver_started_ = true;
  const ProgramResult boot = Run({NAMESCORE_WINE, "wineboot", "-i"});
  ASSERT_EQ(boot.exit_code, 0) << "wineboot: " << Describe(boot);
  // Without a window manager on the display, Wine would wait two seconds
  // for one at every window that closes; unmanaged windows need none.
  const ProgramResult managed =
      Run({NAMESCORE_WINE, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver",
           "/v", "Managed", "/d", "N", "/f"});
  ASSERT_EQ(managed.exit_code, 0) << "reg add: " << Describe(managed);
  ready_ = true;
}

void WineSession::TearDown() {
  if (wineserver_started_) Run({NAMESCORE_WINESERVER, "-k"});
  StopDisplay();
  // The disk has to go before its folder is removed; detaching works even while something still
  // uses it.
  if (!small_disk_.empty()) umount2(small_disk_.c_str(), MNT_DETACH);
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

void WineSession::MountSmallDisk() {
  // A mount of this process and its children only.
  if (unshare(CLONE_NEWNS) != 0) return;
  // Without this the new mount could spread back to the rest of the system.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
  const std::string folder = root_ + "/small";
  fs::create_directories(folder);
  if (mount("namescore-small", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
            "size=16k,mode=0777") == 0) {
    small_disk_ = folder;
  }
}

void WineSession::StartDisplay() {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string log = root_ + "/xvfb.log";
  display_pid_ = fork();
  if (display_pid_ == 0) {
    close(ready[0]);
    if (freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    // The group goes first, because the process may no longer change it once it has given up root.
    if (switch_user_ && (setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(126);
    const std::string fd = std::to_string(ready[1]);
    execl(NAMESCORE_XVFB, NAMESCORE_XVFB, "-displayfd", fd.c_str(), "-nolisten",
          "tcp", "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this copy left open, the read below would wait forever if Xvfb died without writing a
  // number.
  close(ready[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start; see " << log;
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

void WineSession::StopDisplay() {
  // Also covers a failed fork: its -1 passed to kill would signal every process within reach.
  if (display_pid_ <= 0) return;
  kill(display_pid_, SIGTERM);
  int status = 0;
  while (waitpid(display_pid_, &status, 0) < 0 && errno == EINTR) {
  }
  display_pid_ = -1;
}

}  // namespace namescore::testing_support
