// Loaded into the program with LD_PRELOAD: from the start of main on, the
// malloc call numbered NAMESCORE_FAILING_MALLOC (from 1) fails as when
// memory is exhausted; every other call is glibc's own. Nothing fails
// before main, nor when the variable is not set.
#include <dlfcn.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

long failing = 0;  // 0: none
long made = -1;    // malloc calls since main began; -1 before it

using Main = int (*)(int, char**, char**);
Main program_main = nullptr;

int CountingMain(int argc, char** argv, char** envp) {
  const char* number = std::getenv("NAMESCORE_FAILING_MALLOC");
  if (number != nullptr) failing = std::strtol(number, nullptr, 10);
  made = 0;
  return program_main(argc, argv, envp);
}

using StartMain = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(),
                          void*);

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (made >= 0 && ++made == failing) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

extern "C" int __libc_start_main(Main main, int argc, char** argv,
                                 void (*init)(), void (*fini)(),
                                 void (*rtld_fini)(), void* stack_end) {
  const auto real =
      reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  program_main = main;
  return real(CountingMain, argc, argv, init, fini, rtld_fini, stack_end);
}
