#ifndef NAMESCORE_TESTS_SWEEP_FILES_H_
#define NAMESCORE_TESTS_SWEEP_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/report.h"
#include "support/sweep_backend.h"

namespace namescore::testing_support {

// The run that the fault sweeps take apart: a list of records of many
// lengths (short ones, ones that outgrow a text's room, one that spans
// several input blocks), whose results fill several output blocks.
struct SweepRun {
  RunFiles files;
  std::vector<std::string> names;  // each record's name, in order
  // Result bytes up to and including record i.
  std::vector<std::size_t> result_end;
  std::string result;  // the whole result of a normal run
};

// A run of `records` (identifier, name), scored against `reference`; the
// last name line has no line end.
SweepRun MakeSweepRun(
    const std::string& reference, int32_t scan_limit,
    const std::vector<std::pair<std::string, std::string>>& records);
// The run that the in-process sweeps use.
const SweepRun& TheSweepRun();
// A run whose list's block ends fall at a record's start, at a name's
// start, between a CR and its LF, inside a name and at the list's end.
const SweepRun& BlockEndsAtLineEdgesRun();

// A run whose list's block ends fall inside an identifier, inside a name
// and right before the CR LF that ends an identifier.
const SweepRun& BlockEndsInsideLinesRun();

// The report an in-process run showed, taken apart ("title|text").
Report ParseShownReport(const std::string& shown);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SWEEP_FILES_H_
