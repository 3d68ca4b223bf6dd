// The text-file reader over arbitrary bytes: lines, the end-of-file test and
// numbers, in any order, against the model of the reading rules. Reads
// deliver blocks of any size up to the 128 asked for, as pipes do, and one
// of them may fail; the ops stop at the first failure, as the run does.
//
// Input: one byte n (op count, mod 65), n op bytes (0, 3: read a line;
// 1: end-of-file test; 2: read a number), one byte m (mod 17), m bytes of
// block sizes, one byte f (odd: fetch number f / 2 % 16 + 1 fails), then the
// file's bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "support/memory_env.h"
#include "support/model_rules.h"
#include "textfile/io_error.h"
#include "textfile/text_file.h"

namespace {

using namescore::fuzzing::Check;
using namescore::fuzzing::Shown;

constexpr int32_t kReadFault = 23;

// The size the schedule gives fetch number `fetch` (1-based).
uint32_t BlockSize(const std::vector<uint8_t>& schedule, std::size_t fetch) {
  constexpr uint32_t kAsked = namescore::TextFile::kBufferSize;
  if (schedule.empty()) return kAsked;
  return 1 + schedule[(fetch - 1) % schedule.size()] % kAsked;
}

// Delivers each block in the size the schedule gives, fails fetch number
// `failing` (0: none), and checks that the reader always asks for 128 bytes
// and stops at the physical end.
class ChunkedEnv : public namescore::testing_support::MemoryEnv {
 public:
  ChunkedEnv(std::vector<uint8_t> schedule, std::size_t failing)
      : schedule_(std::move(schedule)), failing_(failing) {}

  int32_t Read(namescore::FileHandle handle, char* buffer, uint32_t size,
               uint32_t* delivered) override {
    Check(size == namescore::TextFile::kBufferSize, "reads ask for 128 bytes");
    Check(!met_end_, "nothing is read after the physical end");
    ++fetches_;
    if (fetches_ == failing_) {
      *delivered = 0;
      return kReadFault;
    }
    const int32_t result = MemoryEnv::Read(
        handle, buffer, BlockSize(schedule_, fetches_), delivered);
    met_end_ = *delivered == 0;
    return result;
  }

 private:
  std::vector<uint8_t> schedule_;
  std::size_t failing_;
  std::size_t fetches_ = 0;
  bool met_end_ = false;
};

// The file offset at which fetch number `failing` starts, or nothing when
// the file ends before it.
std::optional<std::size_t> OffsetOfFetch(const std::vector<uint8_t>& schedule,
                                         std::size_t failing,
                                         std::size_t file_size) {
  std::size_t offset = 0;
  for (std::size_t fetch = 1; fetch < failing; ++fetch) {
    if (offset == file_size) return std::nullopt;  // the fetch that met the end
    const std::size_t block = BlockSize(schedule, fetch);
    offset += block < file_size - offset ? block : file_size - offset;
  }
  return offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::size_t at = 0;
  auto take = [&](std::size_t count) {
    std::vector<uint8_t> bytes;
    for (; count > 0 && at < size; --count) bytes.push_back(data[at++]);
    return bytes;
  };
  const std::vector<uint8_t> count = take(1);
  const std::vector<uint8_t> ops = take(count.empty() ? 0 : count[0] % 65);
  const std::vector<uint8_t> schedule_count = take(1);
  const std::vector<uint8_t> schedule =
      take(schedule_count.empty() ? 0 : schedule_count[0] % 17);
  const std::vector<uint8_t> fault = take(1);
  const std::size_t failing =
      !fault.empty() && fault[0] % 2 == 1 ? fault[0] / 2 % 16 + 1 : 0;
  const std::string content(reinterpret_cast<const char*>(data) + at,
                            size - at);

  ChunkedEnv env(schedule, failing);
  env.files["f"] = content;
  namescore::TextFile file(&env);
  file.Bind("f");
  file.OpenForReading();
  Check(namescore::TakePendingIoError() == 0, "the file opens");
  namescore::testing_support::ModelReader model(
      namescore::testing_support::ModelData(content));
  if (failing != 0) {
    if (const auto offset = OffsetOfFetch(schedule, failing, content.size())) {
      model.FailFetchAt(*offset, kReadFault);
    }
  }

  for (std::size_t i = 0; i < ops.size(); ++i) {
    const std::size_t position = model.position();
    auto where = [&] {
      return "op " + std::to_string(i) + " at byte " +
             std::to_string(position) + " of " + Shown(content);
    };
    switch (ops[i] % 4) {
      case 1: {
        const bool at_end = file.AtEnd();
        Check(at_end == model.AtEnd(), "end-of-file test", where);
        break;
      }
      case 2: {
        const int32_t value = file.ReadInteger();
        const std::optional<int32_t> expected = model.ReadNumber();
        if (expected && model.pending() == 0) {
          Check(value == *expected, "number", [&] {
            return where() + ": " + std::to_string(value) + " instead of " +
                   std::to_string(*expected);
          });
        }
        break;
      }
      default: {
        std::string line = "left over";
        file.ReadLine(&line);
        const std::string expected = model.ReadLine();
        Check(line == expected, "line", [&] {
          return where() + ": " + Shown(line) + " instead of " +
                 Shown(expected);
        });
      }
    }
    // The failure that an operation leaves is its last one; the run stops.
    const int32_t pending = namescore::TakePendingIoError();
    Check(pending == model.pending(), "the pending code", [&] {
      return where() + ": " + std::to_string(pending) + " instead of " +
             std::to_string(model.pending());
    });
    if (pending != 0) return 0;
  }
  file.Close();
  Check(namescore::TakePendingIoError() == 0, "the file closes");
  Check(env.open_handles() == 0, "the handle is released");
  return 0;
}
