#ifndef NAMESCORE_PLATFORM_POSIX_RAW_COMMAND_LINE_H_
#define NAMESCORE_PLATFORM_POSIX_RAW_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace namescore {

// A raw command line, in the Windows way of writing one, that splits back
// into exactly `arguments`, each one item (an empty one as no item); a
// double quote, which no item can hold, is dropped.
std::string BuildCommandLine(const std::vector<std::string>& arguments);

}  // namespace namescore

#endif  // NAMESCORE_PLATFORM_POSIX_RAW_COMMAND_LINE_H_
