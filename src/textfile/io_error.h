#ifndef NAMESCORE_TEXTFILE_IO_ERROR_H_
#define NAMESCORE_TEXTFILE_IO_ERROR_H_

#include <cstdint>

namespace namescore {

// Codes the file layer sets itself; the rest come from the operating system.
inline constexpr int32_t kIoErrorFileNotOpen = 103;
inline constexpr int32_t kIoErrorNotOpenForInput = 104;
inline constexpr int32_t kIoErrorNotOpenForOutput = 105;  // also: unknown kind
inline constexpr int32_t kIoErrorInvalidNumber = 106;

// The calling thread's pending I/O error code; 0 means none. A later failure
// replaces an earlier one.
void SetPendingIoError(int32_t code);
// Returns the pending code and resets it to 0.
int32_t TakePendingIoError();

}  // namespace namescore

#endif  // NAMESCORE_TEXTFILE_IO_ERROR_H_
