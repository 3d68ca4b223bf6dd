#include "failure/last_resort.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <string>

#include "failure/exception.h"
#include "failure/memory.h"
#include "platform/env.h"
#include "support/shown_bytes.h"
#include "support/terminal_session.h"

namespace namescore {
namespace {

// An allocation the compiler cannot leave out.
void Allocate() {
  void* volatile memory = ::operator new(16);
  ::operator delete(memory);
}

// Each case runs in a child process that the last resort ends; standard
// error must hold the report and nothing else: "Error", CR LF, the text with
// the absolute location, CR LF.
class LastResortDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  static void UsePlatformEnv() {
    static std::unique_ptr<Env> env = [] {
      char program[] = "namescore";
      char* argv[] = {program, nullptr};
      return CreatePlatformEnv(1, argv);
    }();
    SetLastResortEnv(env.get());
  }
};

TEST_F(LastResortDeathTest, UncaughtFailureEndsWith217) {
  EXPECT_EXIT(
      {
        UsePlatformEnv();
        InstallFailureMachinery();
        // Nothing catches a failure that leaves a noexcept function.
        []() noexcept { Raise(new Exception("nobody catches this")); }();
      },
      testing::ExitedWithCode(217),
      "^Error\r\nRuntime error 217 at [0-9A-F]{8,16}\r\n$");
}

TEST_F(LastResortDeathTest, ExhaustedMemoryBeforeStartUpEndsWith203) {
  EXPECT_EXIT(
      {
        UsePlatformEnv();
        RemoveFailureMachinery();
        SetAllocationHook([](std::size_t) { return true; });
        Allocate();
      },
      testing::ExitedWithCode(203),
      "^Error\r\nRuntime error 203 at [0-9A-F]{8,16}\r\n$");
}

TEST_F(LastResortDeathTest, ExhaustedMemoryAfterShutDownBeganEndsWith203) {
  EXPECT_EXIT(
      {
        UsePlatformEnv();
        InstallFailureMachinery();
        RemoveFailureMachinery();
        SetAllocationHook([](std::size_t) { return true; });
        Allocate();
      },
      testing::ExitedWithCode(203),
      "^Error\r\nRuntime error 203 at [0-9A-F]{8,16}\r\n$");
}

TEST(LastResortTest, ExhaustedMemoryWhileInPlaceIsAnOrdinaryFailure) {
  InstallFailureMachinery();
  SetAllocationHook([](std::size_t) { return true; });
  bool caught = false;
  try {
    Allocate();
  } catch (const std::bad_alloc&) {
    caught = true;
  }
  SetAllocationHook(nullptr);
  EXPECT_TRUE(caught);
  EXPECT_NE(PreMadeOutOfMemory()->location(), nullptr);
  EXPECT_STREQ(PreMadeOutOfMemory()->ClassName(), "EOutOfMemory");
  EXPECT_EQ(PreMadeOutOfMemory()->message(), "Out of memory");
  EXPECT_EQ(PreMadeInvalidPointer()->message(), "Invalid pointer operation");
}

// A place inside this program that a failure can be located at.
const char kSomewhereInTheProgram[1] = {0};

// The bounds of this program's own module in memory: its load address and
// the end of its last loaded segment. A forked child has the same.
struct ModuleBounds {
  std::uintptr_t base = 0;
  std::uintptr_t end = 0;
};
ModuleBounds ThisProgram() {
  ModuleBounds bounds;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* found = static_cast<ModuleBounds*>(data);
        found->base = info->dlpi_addr;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          const std::uintptr_t end =
              info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
          if (end > found->end) found->end = end;
        }
        return 1;  // the first module is the program itself
      },
      &bounds);
  return bounds;
}

struct LastResortCase {
  const char* name;
  std::function<void()> scenario;  // ends the process in the last resort
  int runtime_error;
  enum Where { kInsideTheProgram, kAtSomewhere, kNowhere };
  // Inside the program; exactly at kSomewhereInTheProgram; or, for a
  // failure that carries no location, at address 0.
  Where where = kInsideTheProgram;
};

void PrintTo(const LastResortCase& test, std::ostream* out) {
  *out << test.name;
}

// On a terminal, the last-resort report follows the terminal rules of the
// main report: its title line, its text, CR LF and the prompt, then the
// wait for Enter; then the process ends with the run-time error number.
// The location is an absolute address inside the program.
class LastResortOnTerminalTest : public testing::TestWithParam<LastResortCase> {
};

TEST_P(LastResortOnTerminalTest, ShowsTheReportAndWaitsForEnter) {
  const LastResortCase& expected = GetParam();
  testing_support::TerminalSession session([&] {
    char program[] = "namescore";
    char* argv[] = {program, nullptr};
    std::unique_ptr<Env> env = CreatePlatformEnv(1, argv);
    SetLastResortEnv(env.get());
    expected.scenario();
  });
  ASSERT_GT(session.pid(), 0);
  const std::string shown = session.ReadUntil("[Press Enter]");
  std::smatch match;
  ASSERT_TRUE(
      std::regex_match(shown, match,
                       std::regex("Error\r\nRuntime error " +
                                  std::to_string(expected.runtime_error) +
                                  " at ([0-9A-F]{8,16})\r\n\\[Press Enter\\]")))
      << testing_support::ShownBytes(shown);
  const std::uintptr_t location =
      static_cast<std::uintptr_t>(std::stoull(match[1], nullptr, 16));
  const ModuleBounds program = ThisProgram();
  if (expected.where == LastResortCase::kNowhere) {
    EXPECT_EQ(location, 0u);
  } else {
    EXPECT_GT(location, program.base);
    EXPECT_LT(location, program.end);
  }
  if (expected.where == LastResortCase::kAtSomewhere) {
    EXPECT_EQ(location,
              reinterpret_cast<std::uintptr_t>(kSomewhereInTheProgram));
  }
  ASSERT_TRUE(session.WaitsForInput());
  session.Type("\n");
  EXPECT_EQ(session.ReadToEnd(), "");
  EXPECT_EQ(session.ExitCode(), expected.runtime_error);
}

[[noreturn]] void UncaughtFailure() {
  // Nothing catches a failure that leaves a noexcept function.
  []() noexcept {
    RaiseAt(new Exception("nobody catches this"), kSomewhereInTheProgram);
  }();
  std::abort();
}

// Throws `failure` out of a noexcept function, where nothing can catch it.
template <typename Failure>
[[noreturn]] void ThrowUncaught(Failure failure) {
  const std::exception_ptr raised = std::make_exception_ptr(failure);
  [&]() noexcept { std::rethrow_exception(raised); }();
  std::abort();
}

void ExhaustedMemory() {
  SetAllocationHook([](std::size_t) { return true; });
  Allocate();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LastResortOnTerminalTest,
    testing::Values(LastResortCase{"StartUpThatCannotBeCompleted",
                                   [] { StartUpFailureExit(); }, 217},
                    LastResortCase{"UncaughtWhileInPlace",
                                   [] {
                                     InstallFailureMachinery();
                                     UncaughtFailure();
                                   },
                                   217, LastResortCase::kAtSomewhere},
                    LastResortCase{"UncaughtAfterShutDownBegan",
                                   [] {
                                     InstallFailureMachinery();
                                     RemoveFailureMachinery();
                                     UncaughtFailure();
                                   },
                                   217, LastResortCase::kAtSomewhere},
                    LastResortCase{"MemoryBeforeStartUp",
                                   [] {
                                     RemoveFailureMachinery();
                                     ExhaustedMemory();
                                   },
                                   203},
                    LastResortCase{"MemoryAfterShutDownBegan",
                                   [] {
                                     InstallFailureMachinery();
                                     RemoveFailureMachinery();
                                     ExhaustedMemory();
                                   },
                                   203},
                    // Failures that are no Exception carry no location.
                    LastResortCase{"UncaughtBadAlloc",
                                   [] {
                                     InstallFailureMachinery();
                                     ThrowUncaught(std::bad_alloc());
                                   },
                                   203, LastResortCase::kNowhere},
                    LastResortCase{"UncaughtForeignFailure",
                                   [] {
                                     InstallFailureMachinery();
                                     ThrowUncaught(42);
                                   },
                                   217, LastResortCase::kNowhere}),
    [](const testing::TestParamInfo<LastResortCase>& test) {
      return std::string(test.param.name);
    });

// The last-resort report's bytes pass the same terminal rules as the main
// report's: control bytes shown as \xNN, then the prompt.
TEST(LastResortReportOnTerminalTest, EscapesControlBytes) {
  testing_support::TerminalSession session([] {
    char program[] = "namescore";
    char* argv[] = {program, nullptr};
    std::unique_ptr<Env> env = CreatePlatformEnv(1, argv);
    env->ShowLastResortReport("Err\x1B[2Jor", std::string("a\0b\x7F\n", 5));
  });
  ASSERT_GT(session.pid(), 0);
  EXPECT_EQ(testing_support::ShownBytes(session.ReadUntil("[Press Enter]")),
            testing_support::ShownBytes(
                "Err\\x1B[2Jor\r\na\\x00b\\x7F\\x0A\r\n[Press Enter]"));
  ASSERT_TRUE(session.WaitsForInput());
  session.Type("\n");
  EXPECT_EQ(session.ExitCode(), 0);
}

}  // namespace
}  // namespace namescore
