/*
 * Composes the text that describes a failure and hands it to the environment to show.
 * ShowErrorReport turns the failure's location into a module name and an offset within that
 * module, and FormatErrorReport joins these with the class name and message. Path and text live in
 * fixed-size local buffers, since the failure being reported may itself be a lack of memory.
 */
#include "failure/error_report.h"

#include <cstdio>
#include <cstring>

#include "failure/exception.h"
#include "platform/env.h"

namespace namescore {
namespace {

constexpr std::size_t kMaxModuleName = 260;
constexpr std::size_t kMaxModulePath = 4096;

// Appends to a fixed-size text, dropping whatever does not fit.
void Append(ErrorReportText* text, std::string_view piece) {
  // The length never exceeds the maximum, so this subtraction cannot wrap; a full text takes zero
  // bytes.
  const std::size_t room = kMaxErrorReportLength - text->length;
  const std::size_t take = piece.size() < room ? piece.size() : room;
  std::memcpy(text->bytes + text->length, piece.data(), take);
  text->length += take;
}

}  // namespace

std::string_view ModuleNameFromPath(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  std::string_view name =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  return name.substr(0, kMaxModuleName);
}

void FormatErrorReport(std::string_view class_name,
                       std::string_view module_name, uint64_t offset,
                       std::string_view message, ErrorReportText* text) {
  // The message ends at its first NUL; without one, npos keeps it whole.
  message = message.substr(0, message.find('\0'));
  // An empty message gets no full stop, and one that already ends in a stop gets no second.
  const bool needs_stop = !message.empty() && message.back() != '.';
  char address[24];
  // Pads to at least eight digits, so 0x1A2B prints as 00001A2B; sixteen digits still fit the
  // buffer.
  const int digits = std::snprintf(address, sizeof(address), "%08llX",
                                   static_cast<unsigned long long>(offset));

  text->length = 0;
  Append(text, "Exception ");
  Append(text, class_name);
  Append(text, " in module ");
  Append(text, module_name);
  Append(text, " at ");
  Append(text, std::string_view(address, static_cast<std::size_t>(digits)));
  Append(text, ".\r\n");
  Append(text, message);
  if (needs_stop) Append(text, ".");
  Append(text, "\r\n");
}

void ShowErrorReport(Env& env, const Exception& failure) {
  const void* location = failure.location();
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(location);
  const std::uintptr_t base = env.ModuleBase(location);
  char path[kMaxModulePath];
  const std::size_t path_length = env.ModulePath(location, path, sizeof(path));
  ErrorReportText text;
  FormatErrorReport(failure.ClassName(),
                    ModuleNameFromPath(std::string_view(path, path_length)),
                    address >= base ? address - base : address,
                    failure.message(), &text);
  env.ShowErrorReport(kErrorReportTitle, text.view());
}

}  // namespace namescore
