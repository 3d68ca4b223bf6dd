#include "failure/memory.h"

#include <cstdlib>
#include <new>

#include "failure/last_resort.h"

namespace namescore {
namespace {

EOutOfMemory* out_of_memory = nullptr;
EInvalidPointer* invalid_pointer = nullptr;
AllocationHook allocation_hook = nullptr;

// Every allocation of the program goes through here.
void* Allocate(std::size_t size, const void* caller) {
  if (size == 0) size = 1;
  void* memory = nullptr;
  if (allocation_hook == nullptr || !allocation_hook(size)) {
    memory = std::malloc(size);
  }
  if (memory != nullptr) return memory;
  if (out_of_memory == nullptr) {
    LastResortExit(kRuntimeErrorOutOfMemory, caller);
  }
  out_of_memory->set_location(caller);
  throw std::bad_alloc();
}

}  // namespace

void InstallFailureMachinery() {
  if (out_of_memory != nullptr) return;
  auto* oom = new EOutOfMemory();
  auto* invalid = new EInvalidPointer();
  out_of_memory = oom;
  invalid_pointer = invalid;
  InstallLastResortForUncaughtFailures();
}

void RemoveFailureMachinery() {
  EOutOfMemory* oom = out_of_memory;
  EInvalidPointer* invalid = invalid_pointer;
  out_of_memory = nullptr;
  invalid_pointer = nullptr;
  delete oom;
  delete invalid;
}

bool FailureMachineryInPlace() { return out_of_memory != nullptr; }

EOutOfMemory* PreMadeOutOfMemory() { return out_of_memory; }
EInvalidPointer* PreMadeInvalidPointer() { return invalid_pointer; }

void SetAllocationHook(AllocationHook hook) { allocation_hook = hook; }

}  // namespace namescore

// The program's own allocator: memory comes from malloc and goes back to free.
// Every operator stays out of line, so that every new and every delete is a
// call of its own: a tool that puts its own operators in their place (as
// valgrind does) then sees each delete go to its own delete, never a new
// of its own paired with a plain free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

__attribute__((noinline)) void* operator new(std::size_t size) {
  return namescore::Allocate(size, __builtin_return_address(0));
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
  return namescore::Allocate(size, __builtin_return_address(0));
}
__attribute__((noinline)) void* operator new(std::size_t size,
                                             const std::nothrow_t&) noexcept {
  try {
    return namescore::Allocate(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
__attribute__((noinline)) void* operator new[](std::size_t size,
                                               const std::nothrow_t&) noexcept {
  try {
    return namescore::Allocate(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
__attribute__((noinline)) void operator delete(void* memory) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete[](void* memory) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory,
                                               std::size_t) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete[](void* memory,
                                                 std::size_t) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory,
                                               const std::nothrow_t&) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete[](
    void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
