/*
 * Serves allocations through malloc and decides what a refusal means. With the pre-made failures
 * in place it records the caller in the shared EOutOfMemory and throws std::bad_alloc; otherwise
 * the process ends with 203. A non-null out_of_memory is what marks the machinery as in place.
 */
#include "failure/memory.h"

#include <cstdlib>
#include <new>

#include "failure/last_resort.h"

namespace namescore {
namespace {

EOutOfMemory* out_of_memory = nullptr;
EInvalidPointer* invalid_pointer = nullptr;
AllocationHook allocation_hook = nullptr;

}  // namespace

void* AllocateMemory(std::size_t size, const void* caller) {
  // malloc(0) may return null, which would be taken for exhausted memory below.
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

void InstallFailureMachinery() {
  LinkProgramOperators();
  if (out_of_memory != nullptr) return;
  // Both objects are made before either pointer is set, so a refusal during the second still finds
  // the machinery not in place.
  auto* oom = new EOutOfMemory();
  auto* invalid = new EInvalidPointer();
  out_of_memory = oom;
  invalid_pointer = invalid;
  InstallLastResortForUncaughtFailures();
}

void RemoveFailureMachinery() {
  EOutOfMemory* oom = out_of_memory;
  EInvalidPointer* invalid = invalid_pointer;
  // Cleared before the deletes, so that nothing can reach an object being destroyed.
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
