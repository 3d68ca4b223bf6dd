// The POSIX backend through its system-call seam: every native error of
// every file call becomes its Windows error number, and interrupted calls
// are made again instead of being reported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/posix/system_calls.h"
#include "support/scoped_dir.h"
#include "support/shown_bytes.h"
#include "support/terminal_session.h"

namespace namescore {
namespace {

using testing_support::ScopedDir;

enum Call { kOpen, kLock, kRead, kWrite, kClose, kTruncate, kCallKinds };

const char* CallName(Call call) {
  static const char* const kNames[] = {"open",  "lock",  "read",
                                       "write", "close", "ftruncate"};
  return kNames[call];
}

// What the fake calls do: `failures` calls of kind `call` fail with `error`
// (-1: all of them), after the first write took only `short_write` bytes
// when that is not 0. Every other call is the real one.
struct FaultPlan {
  Call call = kCallKinds;
  int error = 0;
  int failures = 0;
  std::size_t short_write = 0;
};

FaultPlan plan;
int calls_made[kCallKinds];
// The file type that fstat reports in place of the real one, when not 0.
mode_t reported_type = 0;

bool Fails(Call call) {
  ++calls_made[call];
  if (call != plan.call || plan.failures == 0) return false;
  if (plan.failures > 0) --plan.failures;
  errno = plan.error;
  return true;
}

const SystemCalls kFaultyCalls = {
    [](const char* path, int flags, mode_t mode) {
      return Fails(kOpen) ? -1 : RealSystemCalls().open(path, flags, mode);
    },
    [](int fd, int command, struct flock* lock) {
      if (command == F_OFD_SETLK && Fails(kLock)) return -1;
      return RealSystemCalls().fcntl(fd, command, lock);
    },
    [](int fd, void* buffer, std::size_t size) -> ssize_t {
      return Fails(kRead) ? -1 : RealSystemCalls().read(fd, buffer, size);
    },
    [](int fd, const void* data, std::size_t size) -> ssize_t {
      if (plan.short_write != 0 && plan.call == kWrite) {
        const std::size_t taken = plan.short_write;
        plan.short_write = 0;
        ++calls_made[kWrite];
        return RealSystemCalls().write(fd, data, taken);
      }
      return Fails(kWrite) ? -1 : RealSystemCalls().write(fd, data, size);
    },
    [](int fd) { return Fails(kClose) ? -1 : RealSystemCalls().close(fd); },
    [](int fd, off_t length) {
      return Fails(kTruncate) ? -1 : RealSystemCalls().ftruncate(fd, length);
    },
    [](int fd, struct stat* status) {
      const int result = RealSystemCalls().fstat(fd, status);
      if (result == 0 && reported_type != 0) {
        status->st_mode = (status->st_mode & ~S_IFMT) | reported_type;
      }
      return result;
    },
    [](int fd, off_t offset, int whence) {
      return RealSystemCalls().lseek(fd, offset, whence);
    },
};

class PosixEnvTest : public testing::Test {
 protected:
  PosixEnvTest() {
    char program[] = "namescore";
    char* argv[] = {program, nullptr};
    env_ = CreatePlatformEnv(1, argv);
    dir_.Write("in.txt", std::string(300, 'i'));
  }
  void SetUp() override {
    plan = FaultPlan();
    reported_type = 0;
    for (int& count : calls_made) count = 0;
    BackendSystemCalls() = kFaultyCalls;
  }
  void TearDown() override { BackendSystemCalls() = RealSystemCalls(); }

  // Makes `call` fail as planned inside the one operation of the backend
  // that makes it, on files of the test's folder; the operation's code.
  int32_t FailIn(Call call, int error, int failures = -1) {
    FileHandle handle = -1;
    FileHandle out = -1;
    const std::string in_path = dir_ / "in.txt";
    const std::string out_path = dir_ / "out.txt";
    int32_t code = 0;
    if (call == kRead || call == kClose) {
      EXPECT_EQ(env_->OpenForReading(in_path, &handle), 0);
    }
    if (call == kWrite) {
      EXPECT_EQ(env_->CreateForWriting(out_path, &out), 0);
    }
    plan.call = call;
    plan.error = error;
    plan.failures = failures;
    switch (call) {
      case kOpen:
        code = env_->OpenForReading(in_path, &handle);
        break;
      case kLock:
      case kTruncate:
        code = env_->CreateForWriting(out_path, &out);
        break;
      case kRead: {
        char buffer[128];
        uint32_t delivered = 1;
        code = env_->Read(handle, buffer, sizeof(buffer), &delivered);
        if (code != 0) {
          EXPECT_EQ(delivered, 0u);
        }
        break;
      }
      case kWrite:
        code = env_->Write(out, std::string(128, 'o').data(), 128);
        break;
      case kClose:
        code = env_->Close(handle);
        // A failed close has left the descriptor open: release it for real.
        if (code != 0) RealSystemCalls().close(static_cast<int>(handle));
        handle = -1;
        break;
      case kCallKinds:
        break;
    }
    plan = FaultPlan();
    if (handle >= 0) env_->Close(handle);
    if (out >= 0) env_->Close(out);
    return code;
  }

  std::unique_ptr<Env> env_;
  ScopedDir dir_;
};

struct ErrorRow {
  int error;
  int32_t code;
};

// The native-error table, the same for every call that can meet the error.
constexpr ErrorRow kErrorTable[] = {
    {ENOTDIR, 3},
    {EMFILE, 4},
    {ENFILE, 4},
    {EACCES, 5},
    {EPERM, 5},
    {EROFS, 5},
    {EISDIR, 5},
    {EAGAIN, 32},
    {EBUSY, 32},
    {ETXTBSY, 32},
    {ENOSPC, 112},
    {EDQUOT, 112},
    {ENAMETOOLONG, 206},
    {EFBIG, 223},
    {EPIPE, 232},
    {EIO, 1117},
    {ELOOP, 1921},
    // Any other number is passed on as it is ...
    {EXDEV, EXDEV},
    {ENOLCK, ENOLCK},
    // ... unless it is one that has a message of its own: ESRCH is 3,
    // ENETDOWN 100, ENETUNREACH 101 and EISCONN 106 on Linux. They are a
    // general failure (31).
    {ESRCH, 31},
    {100, 31},
    {101, 31},
    {106, 31},
};

TEST_F(PosixEnvTest, EveryCallConvertsEveryNativeError) {
  for (const Call call : {kOpen, kLock, kRead, kWrite, kClose, kTruncate}) {
    for (const ErrorRow& row : kErrorTable) {
      // A lock refused with EACCES is held by another open file.
      const int32_t code = call == kLock && row.error == EACCES ? 32 : row.code;
      EXPECT_EQ(FailIn(call, row.error), code)
          << CallName(call) << " failing with errno " << row.error;
    }
  }
}

// Terminals and other character devices are written a line at a time;
// disk files, pipes, sockets and block devices (a disk as the result file)
// as they are; anything else is refused.
TEST_F(PosixEnvTest, EveryFileTypeHasItsKind) {
  const struct {
    mode_t type;
    FileKind kind;
  } kKinds[] = {
      {S_IFREG, FileKind::kOther},           {S_IFIFO, FileKind::kOther},
      {S_IFSOCK, FileKind::kOther},          {S_IFBLK, FileKind::kOther},
      {S_IFCHR, FileKind::kCharacterDevice}, {S_IFDIR, FileKind::kUnknown},
      {S_IFLNK, FileKind::kUnknown},
  };
  FileHandle handle = -1;
  ASSERT_EQ(env_->OpenForReading(dir_ / "in.txt", &handle), 0);
  for (const auto& row : kKinds) {
    reported_type = row.type;
    EXPECT_EQ(env_->KindOf(handle), row.kind) << std::oct << row.type;
  }
  reported_type = 0;
  EXPECT_EQ(env_->KindOf(handle), FileKind::kOther);
  env_->Close(handle);
  EXPECT_EQ(env_->KindOf(handle), FileKind::kUnknown) << "a closed descriptor";
}

TEST_F(PosixEnvTest, MissingFileOrMissingDirectory) {
  FileHandle handle = -1;
  plan = {kOpen, ENOENT, -1};
  EXPECT_EQ(env_->OpenForReading(dir_ / "none.txt", &handle), 2);
  EXPECT_EQ(env_->CreateForWriting(dir_ / "none.txt", &handle), 2);
  EXPECT_EQ(env_->OpenForReading(dir_ / "no dir/none.txt", &handle), 3);
  EXPECT_EQ(env_->CreateForWriting(dir_ / "no dir/none.txt", &handle), 3);
  // Backslashes separate directories too.
  EXPECT_EQ(env_->OpenForReading(dir_ / "no dir\\none.txt", &handle), 3);
}

TEST_F(PosixEnvTest, ACreateThatFailsBeforeTruncatingEmptiesNothing) {
  dir_.Write("out.txt", "earlier");
  // Linux reports a lock held by another open file as EAGAIN or EACCES.
  EXPECT_EQ(FailIn(kLock, EAGAIN), 32);
  EXPECT_EQ(FailIn(kLock, EACCES), 32);
  EXPECT_EQ(dir_.Read("out.txt"), "earlier");
}

TEST_F(PosixEnvTest, InterruptedCallsAreMadeAgain) {
  for (const Call call : {kOpen, kLock, kRead, kWrite, kTruncate}) {
    calls_made[call] = 0;
    EXPECT_EQ(FailIn(call, EINTR, 2), 0) << CallName(call);
    EXPECT_GE(calls_made[call], 3) << CallName(call);
  }
  // Linux releases a descriptor even when close() is interrupted: no
  // failure, and no second close of a number that may be reused.
  calls_made[kClose] = 0;
  EXPECT_EQ(FailIn(kClose, EINTR, 1), 0);
  EXPECT_EQ(calls_made[kClose], 1);
}

TEST_F(PosixEnvTest, AWriteThatTakesNothingIsAWriteFault) {
  FileHandle out = -1;
  ASSERT_EQ(env_->CreateForWriting(dir_ / "out.txt", &out), 0);
  BackendSystemCalls().write = [](int, const void*, std::size_t) -> ssize_t {
    return 0;
  };
  EXPECT_EQ(env_->Write(out, "abc", 3), 29);
  BackendSystemCalls() = kFaultyCalls;
  EXPECT_EQ(env_->Close(out), 0);
}

// A block write that fails after the system took 50 of its 128 bytes.
int32_t TornWrite(Env& env, const std::string& path, bool undo_fails) {
  FileHandle out = -1;
  EXPECT_EQ(env.CreateForWriting(path, &out), 0);
  const std::string block(128, 'b');
  EXPECT_EQ(env.Write(out, block.data(), 128), 0);
  plan = {kWrite, ENOSPC, -1, 50};
  if (undo_fails) {
    // The undo fails too; the write's own failure is what is reported.
    BackendSystemCalls().ftruncate = [](int, off_t) {
      errno = EIO;
      return -1;
    };
  }
  const int32_t code = env.Write(out, block.data(), 128);
  plan = FaultPlan();
  BackendSystemCalls() = kFaultyCalls;
  EXPECT_EQ(env.Close(out), 0);
  return code;
}

TEST_F(PosixEnvTest, ATornBlockIsTakenBackOrAtMostKept) {
  EXPECT_EQ(TornWrite(*env_, dir_ / "out.txt", false), 112);
  EXPECT_EQ(dir_.Read("out.txt"), std::string(128, 'b'));
  EXPECT_EQ(TornWrite(*env_, dir_ / "out.txt", true), 112);
  EXPECT_EQ(dir_.Read("out.txt"), std::string(178, 'b'));
}

// On a terminal the report shows every byte 0x00-0x1F and 0x7F as \xNN and
// every other byte as it is; only a CR right before an LF, the report's own
// line end, passes unchanged.
TEST(TerminalRulesTest, EveryByteValueOfTheReportText) {
  std::string text = "\r\n";
  std::string expected = "\r\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    text += byte;
    if (value < 0x20 || value == 0x7F) {
      expected += std::string("\\x") + kHex[value >> 4] + kHex[value & 0xF];
    } else {
      expected += byte;
    }
  }
  text += "\r\n\n\r";
  expected += "\r\n\\x0A\\x0D";
  testing_support::TerminalSession session([&] {
    char program[] = "namescore";
    char* argv[] = {program, nullptr};
    CreatePlatformEnv(1, argv)->ShowErrorReport("Title\x01", text);
  });
  ASSERT_GT(session.pid(), 0);
  EXPECT_EQ(testing_support::ShownBytes(session.ReadUntil("[Press Enter]")),
            testing_support::ShownBytes("Title\\x01\r\n" + expected +
                                        "[Press Enter]"));
  ASSERT_TRUE(session.WaitsForInput());
  session.Type("\n");
  EXPECT_EQ(session.ExitCode(), 0);
}

}  // namespace
}  // namespace namescore
