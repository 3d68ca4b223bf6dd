#ifndef NAMESCORE_FAILURE_ERROR_REPORT_H_
#define NAMESCORE_FAILURE_ERROR_REPORT_H_

#include <cstdint>
#include <string_view>

namespace namescore {

class Env;
class Exception;

inline constexpr std::string_view kErrorReportTitle = "Application Error";
inline constexpr std::size_t kMaxErrorReportLength = 1023;

// The part of a module path after its last separator, at most 260 bytes.
std::string_view ModuleNameFromPath(std::string_view path);

// The text of an error report, held without heap memory.
struct ErrorReportText {
  char bytes[kMaxErrorReportLength];
  std::size_t length = 0;
  std::string_view view() const { return std::string_view(bytes, length); }
};

// "Exception <class> in module <module> at <offset>.\r\n<message><stop>\r\n":
// the offset in eight upper-case hex digits, the message cut at its first
// NUL, a full stop added unless the message is empty or ends in one, the
// whole cut after 1023 characters.
void FormatErrorReport(std::string_view class_name,
                       std::string_view module_name, uint64_t offset,
                       std::string_view message, ErrorReportText* text);

// Shows the error report for `failure` and returns once it is acknowledged.
// Needs no heap memory.
void ShowErrorReport(Env& env, const Exception& failure);

}  // namespace namescore

#endif  // NAMESCORE_FAILURE_ERROR_REPORT_H_
