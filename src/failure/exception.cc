/*
 * Raises failures by pointer, recording the code address in the object before the throw.
 */
#include "failure/exception.h"

namespace namescore {

// Must stay out of line, or the return address would be that of the caller's own caller.
__attribute__((noinline)) void Raise(Exception* failure) {
  RaiseAt(failure, __builtin_return_address(0));
}

void RaiseAt(Exception* failure, const void* location) {
  failure->set_location(location);
  throw failure;
}

}  // namespace namescore
