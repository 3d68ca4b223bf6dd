#ifndef NAMESCORE_MATCHING_USABLE_CORES_H_
#define NAMESCORE_MATCHING_USABLE_CORES_H_

namespace namescore::matching {

// How many cores this process may run on (its CPU affinity where the system
// tells it), at least 1.
unsigned UsableCores();

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_USABLE_CORES_H_
