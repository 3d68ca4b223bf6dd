// The usable cores on POSIX: the CPU affinity where the system tells it.
#include "platform/usable_cores.h"

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace namescore {

unsigned UsableCores() {
#ifdef __linux__
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
    const int count = CPU_COUNT(&cores);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

}  // namespace namescore
