#ifndef NAMESCORE_MATCHING_BULK_TEST_SUPPORT_H_
#define NAMESCORE_MATCHING_BULK_TEST_SUPPORT_H_

// What the tests of the bulk calls share: names to score, the score they
// must give, and the seams through which memory, thread starts and the
// interrupt fail.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "matching/bulk.h"

namespace namescore::matching::test_support {

// From n on, the n-th nothrow allocation from now (0: the next) fails, as
// exhausted memory does; -1: none fails. The bulk calls take their memory
// only that way.
extern std::atomic<long> nothrow_allocations_left;

// Names as the bulk calls take them, with the strings they point into.
struct Names {
  std::vector<std::string> texts;
  std::vector<const char*> bytes;
  std::vector<std::size_t> lengths;

  explicit Names(std::vector<std::string> all);
  NameList List() const {
    return NameList{bytes.data(), lengths.data(), texts.size()};
  }
};

// `count` names that share much with each other and with the references,
// with many equal scores, some empty or blank, some beyond the cut.
std::vector<std::string> GeneratedNames(std::size_t count, unsigned seed);

// The score of the trimmed texts worked out the plain way, 0 below
// `cutoff`.
int32_t Expected(const std::string& reference, const std::string& name,
                 int32_t scan_limit, int32_t cutoff);

// A run on `threads` threads.
BulkRun Threads(unsigned threads);

// `names` prepared on two threads; the test fails when they cannot be.
std::unique_ptr<PreparedNames> Prepared(const Names& names);

// Fails the start of thread number `failing` (from 0) with `status`.
class FailingStarter : public ThreadStarter {
 public:
  FailingStarter(int failing, Status status)
      : failing_(failing), status_(status) {}
  Status Start(std::thread& thread, void (*run)(void*),
               void* argument) const override {
    if (started_++ == failing_) return status_;
    return ThreadStarter::Start(thread, run, argument);
  }
  void Reset() const { started_ = 0; }

 private:
  int failing_;
  Status status_;
  mutable std::atomic<int> started_{0};
};

// Counts its calls and the threads it was called from; asks to stop from
// call number `stop_at` on.
struct CountingInterrupt {
  int stop_at;
  std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> calls{0};
  std::atomic<bool> other_thread{false};

  static int Ask(void* context) {
    auto* self = static_cast<CountingInterrupt*>(context);
    if (std::this_thread::get_id() != self->caller) self->other_thread = true;
    return ++self->calls >= self->stop_at;
  }
};

}  // namespace namescore::matching::test_support

#endif  // NAMESCORE_MATCHING_BULK_TEST_SUPPORT_H_
