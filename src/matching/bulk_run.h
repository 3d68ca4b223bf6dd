#ifndef NAMESCORE_MATCHING_BULK_RUN_H_
#define NAMESCORE_MATCHING_BULK_RUN_H_

#include "matching/thread_pool.h"

namespace namescore::matching {

// How a bulk call runs: its threads (0: every usable core), interrupt and
// thread starter.
struct BulkRun {
  unsigned threads = 1;
  Interrupt interrupt;
  const ThreadStarter* starter = &SystemThreads();
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_BULK_RUN_H_
