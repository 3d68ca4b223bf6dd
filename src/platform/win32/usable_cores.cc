// The usable cores on Windows: the process's affinity mask, or, for a
// process whose threads span several processor groups (which has no single
// mask), every active processor of every group.
#define WIN32_LEAN_AND_MEAN
#include "platform/usable_cores.h"

#include <windows.h>

namespace namescore {

unsigned UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) &&
      process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return active > 0 ? static_cast<unsigned>(active) : 1;
}

}  // namespace namescore
