#ifndef NAMESCORE_TESTS_WIN32_DRIVER_CLIENT_H_
#define NAMESCORE_TESTS_WIN32_DRIVER_CLIENT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace namescore::testing_support {

// A file that the driver keeps open while the program runs.
struct DriverHold {
  std::string mode;  // "deny", "write" or "read" (see driver.cc)
  std::string path;  // Windows path
};

struct DriverRequest {
  std::string command_line;  // the exact raw command line of the program
  std::vector<DriverHold> holds;
  std::vector<std::string> probes;  // Windows paths, tried at the first box
  bool debug = false;               // run the program under a debugger
};

// One message box as the driver found it.
struct DriverBox {
  std::string title;
  std::string text;
  std::string icon;  // "stop", "none", ...
  int buttons = 0;
  bool ok = false;     // the only button is OK
  bool alive = false;  // the program was still running with the box open
  int others = 0;      // visible windows of other programs meanwhile
};

struct DriverProbe {
  std::string path;
  uint32_t read_error = 0;
  uint32_t write_error = 0;
};

struct DriverResult {
  bool complete = false;  // the driver ran and answered in full
  uint32_t start_error = 0;
  std::vector<DriverBox> boxes;
  std::vector<DriverProbe> probes;
  std::vector<std::string> exceptions;  // under a debugger: "<code> <first>"
  int strays = 0;  // the program's visible windows that were no box
  // Titles of other programs' windows (a crash dialog, say) that appeared
  // during the run; the driver then ended it.
  std::vector<std::string> foreign_windows;
  std::string killed;  // why the driver ended the program: timeout, foreign
  int64_t exit_code = -1;
  std::string output;  // the driver's own output, for messages
};

// Runs the suite's namescore.exe through the driver under the suite's Wine.
DriverResult RunDriver(const DriverRequest& request);

// Takes the driver's answer apart.
DriverResult ParseDriverOutput(const std::string& output);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_WIN32_DRIVER_CLIENT_H_
