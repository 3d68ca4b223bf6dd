#include "platform/posix/raw_command_line.h"

namespace namescore {

std::string BuildCommandLine(const std::vector<std::string>& arguments) {
  std::string raw;
  for (const std::string& argument : arguments) {
    if (!raw.empty()) raw += ' ';
    // Inside quotes a doubled quote closes and reopens the quoted part, so
    // it adds nothing to the item and keeps it whole.
    raw += '"';
    for (char c : argument) {
      if (c == '"') {
        raw += "\"\"";
      } else {
        raw += c;
      }
    }
    raw += '"';
  }
  return raw;
}

}  // namespace namescore
