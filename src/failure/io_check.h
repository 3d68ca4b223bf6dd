#ifndef NAMESCORE_FAILURE_IO_CHECK_H_
#define NAMESCORE_FAILURE_IO_CHECK_H_

#include <cstdint>
#include <string>

namespace namescore {

// The message for an I/O error code: the fixed texts of the known codes,
// "I/O error %d" for every other.
std::string IoErrorMessage(int32_t code);

// Does nothing when no I/O error is pending. Otherwise resets the pending
// code and raises an EInOutError located right after this call, so that
// every call site has its own location.
void IoCheck();

}  // namespace namescore

#endif  // NAMESCORE_FAILURE_IO_CHECK_H_
