/*
 * Keeps one pending error code per thread, so a failure on one thread never shows on another.
 */
#include "textfile/io_error.h"

namespace namescore {
namespace {
thread_local int32_t pending_io_error = 0;
}  // namespace

void SetPendingIoError(int32_t code) { pending_io_error = code; }

int32_t TakePendingIoError() {
  const int32_t code = pending_io_error;
  pending_io_error = 0;
  return code;
}

}  // namespace namescore
