// The program's own operators new and delete: memory comes from AllocateMemory
// (failure/memory.h) and goes back to free.
//
// They live in a file of their own, apart from every caller, and each one is
// kept out of every interprocedural optimisation: no caller can inline one,
// nor call a private copy of one specialised for its arguments. Each new and
// each delete is then a call of the operator itself, so that a tool that puts
// its own operators in their place (as valgrind does) sees every delete go to
// its own delete, never a new of its own paired with a plain free.
#include <cstdlib>
#include <new>

#include "failure/memory.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#define NAMESCORE_OPERATOR __attribute__((noipa))
#else
#define NAMESCORE_OPERATOR __attribute__((noinline))
#endif

void namescore::LinkProgramOperators() {}

NAMESCORE_OPERATOR void* operator new(std::size_t size) {
  return namescore::AllocateMemory(size, __builtin_return_address(0));
}
NAMESCORE_OPERATOR void* operator new[](std::size_t size) {
  return namescore::AllocateMemory(size, __builtin_return_address(0));
}
NAMESCORE_OPERATOR void* operator new(std::size_t size,
                                      const std::nothrow_t&) noexcept {
  try {
    return namescore::AllocateMemory(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
NAMESCORE_OPERATOR void* operator new[](std::size_t size,
                                        const std::nothrow_t&) noexcept {
  try {
    return namescore::AllocateMemory(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
NAMESCORE_OPERATOR void operator delete(void* memory) noexcept {
  std::free(memory);
}
NAMESCORE_OPERATOR void operator delete[](void* memory) noexcept {
  std::free(memory);
}
NAMESCORE_OPERATOR void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
NAMESCORE_OPERATOR void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
NAMESCORE_OPERATOR void operator delete(void* memory,
                                        const std::nothrow_t&) noexcept {
  std::free(memory);
}
NAMESCORE_OPERATOR void operator delete[](void* memory,
                                          const std::nothrow_t&) noexcept {
  std::free(memory);
}
