#ifndef NAMESCORE_MATCHING_STATUS_H_
#define NAMESCORE_MATCHING_STATUS_H_

namespace namescore::matching {

// How a bulk call ended; the values are those of the C interface.
enum class Status {
  kOk = 0,
  kMemory = 1,       // the call's working memory could not be had
  kThreads = 2,      // a thread could not be started
  kInterrupted = 3,  // the interrupt callback asked to stop
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_STATUS_H_
