// The text-file reader over arbitrary bytes: lines, the end-of-file test and
// numbers, in any order, against the model of the reading rules. Reads
// deliver blocks of any size up to the 128 asked for, as pipes do.
//
// Input: one byte n (op count, mod 65), n op bytes (0, 3: read a line;
// 1: end-of-file test; 2: read a number), one byte m (mod 17), m bytes of
// block sizes, then the file's bytes.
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

// Delivers each block in the size the schedule gives (cycling), and checks
// that the reader always asks for 128 bytes and stops at the physical end.
class ChunkedEnv : public namescore::testing_support::MemoryEnv {
 public:
  explicit ChunkedEnv(std::vector<uint8_t> schedule)
      : schedule_(std::move(schedule)) {}

  int32_t Read(namescore::FileHandle handle, char* buffer, uint32_t size,
               uint32_t* delivered) override {
    Check(size == namescore::TextFile::kBufferSize, "reads ask for 128 bytes");
    Check(!met_end_, "nothing is read after the physical end");
    uint32_t take = size;
    if (!schedule_.empty()) {
      take = 1 + schedule_[next_++ % schedule_.size()] % size;
    }
    const int32_t result = MemoryEnv::Read(handle, buffer, take, delivered);
    met_end_ = *delivered == 0;
    return result;
  }

 private:
  std::vector<uint8_t> schedule_;
  std::size_t next_ = 0;
  bool met_end_ = false;
};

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
  std::vector<uint8_t> schedule =
      take(schedule_count.empty() ? 0 : schedule_count[0] % 17);
  const std::string content(reinterpret_cast<const char*>(data) + at,
                            size - at);

  ChunkedEnv env(std::move(schedule));
  env.files["f"] = content;
  namescore::TextFile file(&env);
  file.Bind("f");
  file.OpenForReading();
  Check(namescore::TakePendingIoError() == 0, "the file opens");
  namescore::testing_support::ModelReader model(
      namescore::testing_support::ModelData(content));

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
        Check(namescore::TakePendingIoError() == 0, "no error", where);
        break;
      }
      case 2: {
        const int32_t value = file.ReadInteger();
        const std::optional<int32_t> expected = model.ReadNumber();
        const int32_t pending = namescore::TakePendingIoError();
        Check(pending == (expected ? 0 : namescore::kIoErrorInvalidNumber),
              "a bad number and only that leaves 106", where);
        if (expected) {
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
        Check(namescore::TakePendingIoError() == 0, "no error", where);
      }
    }
  }
  file.Close();
  Check(namescore::TakePendingIoError() == 0, "the file closes");
  Check(env.open_handles() == 0, "the handle is released");
  return 0;
}
