/*
 * Turns a pending I/O error code into a raised EInOutError with a readable message.
 */
#include "failure/io_check.h"

#include "failure/exception.h"
#include "textfile/io_error.h"

namespace namescore {

std::string IoErrorMessage(int32_t code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

__attribute__((noinline)) void IoCheck() {
  const int32_t code = TakePendingIoError();
  if (code == 0) return;
  // Read here and handed to RaiseAt, because Raise would record an address inside IoCheck;
  // noinline keeps it the address after the call to IoCheck.
  const void* location = __builtin_return_address(0);
  RaiseAt(new EInOutError(IoErrorMessage(code)), location);
}

}  // namespace namescore
