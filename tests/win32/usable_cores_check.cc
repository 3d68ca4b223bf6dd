// The usable cores of the library's platform seam on Windows: prints
// UsableCores() and checks that it follows the process's affinity mask
// narrowed to one processor and widened back; exit code 1 if not.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

#include "platform/usable_cores.h"

int main() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    std::printf("error GetProcessAffinityMask %lu\n", GetLastError());
    return 1;
  }
  unsigned in_mask = 0;
  for (DWORD_PTR rest = process; rest != 0; rest &= rest - 1) ++in_mask;
  const unsigned all = namescore::UsableCores();
  if (!SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1))) {
    std::printf("error SetProcessAffinityMask %lu\n", GetLastError());
    return 1;
  }
  const unsigned one = namescore::UsableCores();
  SetProcessAffinityMask(GetCurrentProcess(), process);
  const unsigned back = namescore::UsableCores();
  std::printf("%u\n", all);
  if (all != in_mask || one != 1 || back != in_mask) {
    std::printf("error mask of %u cores: %u, on one %u, back %u\n", in_mask,
                all, one, back);
    return 1;
  }
  return 0;
}
