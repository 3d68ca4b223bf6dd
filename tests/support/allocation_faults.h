#ifndef NAMESCORE_TESTS_SUPPORT_ALLOCATION_FAULTS_H_
#define NAMESCORE_TESTS_SUPPORT_ALLOCATION_FAULTS_H_

#include <cstdint>

namespace namescore::testing_support {

// Fails the program's own allocations on demand, through the allocation
// hook. While armed, allocations are counted and the `fail_at`-th (1-based)
// fails; with `persistent` every later one fails too. Allocations made while
// a Pause is alive are neither counted nor failed, so that a test's own
// bookkeeping never moves the count.
class AllocationFaults {
 public:
  static void Arm(uint64_t fail_at, bool persistent);
  static void Disarm();

  // Allocations counted since Arm.
  static uint64_t count();
  // Whether the `fail_at`-th allocation was reached (and failed).
  static bool reached();

  class Pause {
   public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
  };
};

// Whether this build can check for leaks (LeakSanitizer).
bool CanCheckForLeaks();
// Runs a leak check now; false (after the sanitizer's own report) when
// memory was found that nothing refers to any more. True when it cannot check.
bool NoLeaksNow();

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_ALLOCATION_FAULTS_H_
