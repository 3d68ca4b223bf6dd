#include "failure/last_resort.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "failure/exception.h"
#include "failure/memory.h"
#include "platform/env.h"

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

}  // namespace
}  // namespace namescore
