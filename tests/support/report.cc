/*
 * Takes a report apart with one pattern for the first line and a search for CR LF after it. A
 * report from standard error is first cut at its title line.
 */
#include "support/report.h"

#include <regex>

namespace namescore::testing_support {

Report ParseReport(const std::string& title, const std::string& text) {
  Report report;
  report.title = title;
  static const std::regex kFirstLine(
      "Exception ([A-Za-z]+) in module (.+) at ([0-9A-F]{8})\\.\r\n");
  std::smatch match;
  // The match has to begin at the first byte; text in front of it leaves only the title set.
  if (!std::regex_search(text, match, kFirstLine,
                         std::regex_constants::match_continuous)) {
    return report;
  }
  report.class_name = match[1];
  report.module = match[2];
  report.address = match[3];
  const std::string body =
      text.substr(static_cast<std::size_t>(match.length(0)));
  const std::size_t end = body.find("\r\n");
  // Without a CR LF, substr keeps the whole tail here, but well_formed stays false.
  report.message_line = body.substr(0, end);
  if (end != std::string::npos) report.rest = body.substr(end + 2);
  report.well_formed = end != std::string::npos;
  return report;
}

Report ParseStandardErrorReport(const std::string& standard_error) {
  const std::size_t title_end = standard_error.find("\r\n");
  if (title_end == std::string::npos) return Report{};
  return ParseReport(standard_error.substr(0, title_end),
                     standard_error.substr(title_end + 2));
}

}  // namespace namescore::testing_support
