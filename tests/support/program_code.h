#ifndef NAMESCORE_TESTS_SUPPORT_PROGRAM_CODE_H_
#define NAMESCORE_TESTS_SUPPORT_PROGRAM_CODE_H_

#include <string>

namespace namescore::testing_support {

// True when `hex_offset`, an offset from the program's load address as the
// error report shows it, lies inside the executable code of the ELF
// program `binary`: not zero, and inside a loaded segment that can run.
bool InProgramCode(const std::string& binary, const std::string& hex_offset);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_PROGRAM_CODE_H_
