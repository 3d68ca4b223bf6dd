/*
 * Decides through a hook whether an allocation fails, working from one counter at namespace scope.
 * Arm resets that state before it installs the hook; Disarm removes the hook but keeps the
 * numbers, so count and reached still answer for the armed stretch just ended. The leak functions
 * stand apart and depend on how the build was made.
 */
#include "support/allocation_faults.h"

#include "failure/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define NAMESCORE_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NAMESCORE_HAS_LSAN 1
#endif
#endif

#ifdef NAMESCORE_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace namescore::testing_support {
namespace {

uint64_t fail_at = 0;
bool persistent = false;
uint64_t counted = 0;
int paused = 0;

bool FailThisAllocation(std::size_t /*size*/) {
  if (paused > 0) return false;
  ++counted;
  // With fail_at 3 the third counted allocation fails, and persistent adds the fourth onwards. A
  // fail_at of 0 without persistent fails nothing and merely counts.
  return counted == fail_at || (persistent && counted > fail_at);
}

}  // namespace

void AllocationFaults::Arm(uint64_t n, bool every_later_one) {
  fail_at = n;
  persistent = every_later_one;
  counted = 0;
  paused = 0;
  SetAllocationHook(FailThisAllocation);
}

void AllocationFaults::Disarm() { SetAllocationHook(nullptr); }

uint64_t AllocationFaults::count() { return counted; }

bool AllocationFaults::reached() { return fail_at != 0 && counted >= fail_at; }

// A depth rather than a flag, so that an inner Pause ending does not end the outer one.
AllocationFaults::Pause::Pause() { ++paused; }
AllocationFaults::Pause::~Pause() { --paused; }

bool CanCheckForLeaks() {
#ifdef NAMESCORE_HAS_LSAN
  return true;
#else
  return false;
#endif
}

bool NoLeaksNow() {
#ifdef NAMESCORE_HAS_LSAN
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

}  // namespace namescore::testing_support
