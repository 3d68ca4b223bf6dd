#ifndef NAMESCORE_FAILURE_LAST_RESORT_H_
#define NAMESCORE_FAILURE_LAST_RESORT_H_

#include <string>

namespace namescore {

class Env;

inline constexpr int kRuntimeErrorOutOfMemory = 203;
inline constexpr int kRuntimeErrorAccessViolation = 216;
inline constexpr int kRuntimeErrorUncaught = 217;

// "Runtime error NNNN at XXXXXXXX": the number right-aligned in four places,
// the absolute location in (at least) eight upper-case hexadecimal digits.
std::string FormatLastResortReport(int runtime_error, const void* location);

// Where the last resort shows its report and ends the process.
void SetLastResortEnv(Env* env);
// Makes a failure that no handler catches end in the last resort (217).
void InstallLastResortForUncaughtFailures();

// Shows the last-resort report titled "Error" and ends the process with
// `runtime_error` as its exit code. Needs no memory.
[[noreturn]] void LastResortExit(int runtime_error, const void* location);

// The last resort for a start-up that could not be completed, a failure
// that nothing catches (217), located right after the call.
[[noreturn]] void StartUpFailureExit();

}  // namespace namescore

#endif  // NAMESCORE_FAILURE_LAST_RESORT_H_
