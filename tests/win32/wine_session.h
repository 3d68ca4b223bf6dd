#ifndef NAMESCORE_TESTS_WIN32_WINE_SESSION_H_
#define NAMESCORE_TESTS_WIN32_WINE_SESSION_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace namescore::testing_support {

// One Wine for the whole suite: a private prefix in a temporary folder, one
// persistent wineserver and one Xvfb display, set up once before the first
// test and taken down after the last.
//
// Started as root, every Windows program runs as an unprivileged user, for
// a read-only file is a Unix permission under Wine, which root ignores; the
// session then also mounts a small file system that can be filled up.
class WineSession : public testing::Environment {
 public:
  // The one session; valid once registered with AddGlobalTestEnvironment.
  static WineSession& Get();
  static WineSession* Create();

  void SetUp() override;
  void TearDown() override;
  // Whether SetUp brought the whole session up.
  bool ready() const { return ready_; }

  // The Windows path of a Linux path, through drive Z:.
  static std::string WindowsPath(const std::string& linux_path);

  // Runs `argv` (argv[0] an absolute path) in the session, as its user.
  ProgramResult Run(const std::vector<std::string>& argv) const;
  // Makes `path` and everything in it belong to the session's user.
  void HandOver(const std::string& path) const;

  // The suite's copies of namescore.exe, of the driver and of the version
  // reader, as Linux paths.
  const std::string& program() const { return program_; }
  const std::string& driver() const { return driver_; }
  const std::string& version_reader() const { return version_reader_; }
  // A folder on a file system of 16 KiB, empty when none could be mounted.
  const std::string& small_disk() const { return small_disk_; }

 private:
  WineSession() = default;

  void MountSmallDisk();
  void StartDisplay();
  void StopDisplay();

  std::string root_;
  std::string program_;
  std::string driver_;
  std::string version_reader_;
  std::string small_disk_;
  uid_t uid_ = static_cast<uid_t>(-1);
  gid_t gid_ = static_cast<gid_t>(-1);
  bool switch_user_ = false;
  pid_t display_pid_ = -1;
  bool wineserver_started_ = false;
  bool ready_ = false;
};

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_WIN32_WINE_SESSION_H_
