#include "platform/processor_features.h"

namespace namescore {

bool ProcessorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // Asks CPUID and, through XGETBV, whether the system saves the registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

}  // namespace namescore
