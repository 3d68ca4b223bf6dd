#ifndef NAMESCORE_FAILURE_MEMORY_H_
#define NAMESCORE_FAILURE_MEMORY_H_

#include <cstddef>

#include "failure/exception.h"

namespace namescore {

// Makes the pre-made failure objects. Until this has run, and once
// RemoveFailureMachinery has begun, exhausted memory ends the process with
// the last-resort report.
void InstallFailureMachinery();
void RemoveFailureMachinery();
bool FailureMachineryInPlace();

// Every allocation of the program comes from here (the program's operator
// new, located at `caller`): `size` bytes, 1 for 0. When memory cannot be
// had it raises std::bad_alloc with the pre-made EOutOfMemory located at
// `caller`, or, while the machinery is not in place, ends the process with
// the last-resort report 203.
void* AllocateMemory(std::size_t size, const void* caller);

// Does nothing; defined beside the program's operators new and delete, and
// called by InstallFailureMachinery, so that they are linked wherever the
// failure machinery is, even where a library linked before them (a
// sanitizer's run-time) offers operators of its own.
void LinkProgramOperators();

// The pre-made failures; valid while the machinery is in place. The
// out-of-memory object records where memory was last refused.
EOutOfMemory* PreMadeOutOfMemory();
EInvalidPointer* PreMadeInvalidPointer();

// A seam for tests: when set, every allocation first asks it and fails when
// it answers true. Counting allocations works through it too.
using AllocationHook = bool (*)(std::size_t size);
void SetAllocationHook(AllocationHook hook);

}  // namespace namescore

#endif  // NAMESCORE_FAILURE_MEMORY_H_
