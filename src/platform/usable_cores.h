#ifndef NAMESCORE_PLATFORM_USABLE_CORES_H_
#define NAMESCORE_PLATFORM_USABLE_CORES_H_

// Beside Env (env.h), what the operating system tells of the processor, for
// the library: it holds no state and needs no Env.
namespace namescore {

// How many cores this process may run on (its CPU affinity), at least 1.
unsigned UsableCores();

}  // namespace namescore

#endif  // NAMESCORE_PLATFORM_USABLE_CORES_H_
