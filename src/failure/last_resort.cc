/*
 * Ends the process with a one-line run-time error report when ordinary failure handling cannot go
 * on. Uncaught exceptions come in through the terminate handler and failed start-ups through
 * StartUpFailureExit; both end in LastResortExit, which reports through the Env that was set, or
 * on standard error without one. That Env is not owned and must stay alive while it is set.
 */
#include "failure/last_resort.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "failure/exception.h"
#include "platform/env.h"

namespace namescore {
namespace {

Env* last_resort_env = nullptr;

// Formats into a fixed buffer, so that the report needs no heap memory.
int FormatInto(char* buffer, std::size_t size, int runtime_error,
               const void* location) {
  // At most 13 + 11 + 4 + 16 = 44 characters with a 64-bit address, so the callers' 64 bytes
  // suffice.
  return std::snprintf(buffer, size, "Runtime error%4d at %08llX",
                       runtime_error,
                       static_cast<unsigned long long>(
                           reinterpret_cast<std::uintptr_t>(location)));
}

[[noreturn]] void OnUncaughtFailure() {
  const void* location = nullptr;
  int runtime_error = kRuntimeErrorUncaught;
  if (std::exception_ptr current = std::current_exception()) {
    try {
      // Rethrowing lets the handlers below tell the type: an Exception pointer yields its
      // location, std::bad_alloc turns 217 into 203, and anything else keeps 217 with a null
      // location.
      std::rethrow_exception(current);
    } catch (Exception* failure) {
      location = failure->location();
    } catch (const std::bad_alloc&) {
      runtime_error = kRuntimeErrorOutOfMemory;
    } catch (...) {
    }
  }
  LastResortExit(runtime_error, location);
}

}  // namespace

std::string FormatLastResortReport(int runtime_error, const void* location) {
  char text[64];
  FormatInto(text, sizeof(text), runtime_error, location);
  return text;
}

void SetLastResortEnv(Env* env) { last_resort_env = env; }

void InstallLastResortForUncaughtFailures() {
  std::set_terminate(OnUncaughtFailure);
}

void LastResortExit(int runtime_error, const void* location) {
  char text[64];
  FormatInto(text, sizeof(text), runtime_error, location);
  if (last_resort_env != nullptr) {
    last_resort_env->ShowLastResortReport("Error", text);
    last_resort_env->ExitProcess(runtime_error);
  }
  std::fputs("Error\r\n", stderr);
  std::fputs(text, stderr);
  std::fputs("\r\n", stderr);
  // Skips static destructors and atexit handlers, which could fail again in this state.
  std::_Exit(runtime_error);
}

__attribute__((noinline)) void StartUpFailureExit() {
  LastResortExit(kRuntimeErrorUncaught, __builtin_return_address(0));
}

}  // namespace namescore
