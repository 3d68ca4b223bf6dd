#ifndef NAMESCORE_TESTS_SUPPORT_REPORT_H_
#define NAMESCORE_TESTS_SUPPORT_REPORT_H_

#include <string>

namespace namescore::testing_support {

// An error report taken apart: "Application Error" on the title line, then
// "Exception <class> in module <module> at <address>." and the message line.
struct Report {
  bool well_formed = false;
  std::string title;
  std::string class_name;
  std::string module;
  std::string address;
  std::string message_line;  // without its CR LF
  std::string rest;          // anything after the message line's CR LF
};

// Takes apart the title and text of a report as shown.
Report ParseReport(const std::string& title, const std::string& text);
// Takes apart what the Linux build writes to standard error.
Report ParseStandardErrorReport(const std::string& standard_error);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_REPORT_H_
