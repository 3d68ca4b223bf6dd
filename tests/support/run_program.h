#ifndef NAMESCORE_TESTS_SUPPORT_RUN_PROGRAM_H_
#define NAMESCORE_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace namescore::testing_support {

struct ProgramResult {
  int exit_code = -1;  // -1 when the process did not exit normally
  std::string standard_output;
  std::string standard_error;
};

struct ProgramOptions {
  // Run as this user and group when not negative (the caller must be root).
  int uid = -1;
  int gid = -1;
  // An address-space limit in bytes for the child, 0 for none.
  unsigned long long address_space_limit = 0;
  // A limit on the child's open files, 0 for none.
  unsigned long long open_files_limit = 0;
  // A file-size limit in bytes for the child (RLIMIT_FSIZE), 0 for none.
  unsigned long long file_size_limit = 0;
  // The standard descriptors the child starts with closed, as bits (1 for
  // standard input, 2 for output, 4 for error).
  int closed_standard_descriptors = 0;
  // The child sees an empty /dev, in a mount namespace of its own (root
  // only). Ends the child with 125 when that cannot be had.
  bool without_devices = false;
};

// Runs `argv` (argv[0] is the program) with standard input from /dev/null
// and waits for it to end.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const ProgramOptions& options = {});

// In a forked child before exec: closes every descriptor from 3 on and
// applies `options` (limits first, then the mount namespace, the closed
// standard descriptors, group and user). Ends the child with 126 when it
// cannot take the user or group.
void PrepareChild(const ProgramOptions& options);

// The path of the built namescore binary.
std::string NamescoreBinary();

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_RUN_PROGRAM_H_
