#ifndef NAMESCORE_TESTS_FILE_CASES_H_
#define NAMESCORE_TESTS_FILE_CASES_H_

#include <optional>
#include <string>
#include <vector>

namespace namescore::testing_support {

// One whole-program case on real files, the same on every platform. The
// program runs as `namescore <dir> set.txt out.txt`.
struct FileCase {
  std::string name;
  std::optional<std::string> settings;        // set.txt; none: no settings file
  std::string list_file;                      // the list file's name in <dir>
  std::optional<std::string> list;            // its bytes; none: no list file
  std::optional<std::string> earlier_result;  // out.txt before the run
  std::optional<std::string> result;  // out.txt after the run; none: absent
  int exit_code;
  std::string report_class;    // empty on success
  std::string report_message;  // the report's second line, without CR LF
};

const std::vector<FileCase>& FileCases();

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_FILE_CASES_H_
