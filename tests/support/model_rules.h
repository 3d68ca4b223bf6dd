#ifndef NAMESCORE_TESTS_SUPPORT_MODEL_RULES_H_
#define NAMESCORE_TESTS_SUPPORT_MODEL_RULES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace namescore::testing_support {

// A plain model of the input-file rules, written from the rules alone and
// sharing no code with the program: what the program must do, for tests to
// compare against.

// The data of an input file: its bytes before the first byte 26.
std::string ModelData(const std::string& file);

// Reads data the way the rules say, strictly forward.
class ModelReader {
 public:
  explicit ModelReader(std::string data) : data_(std::move(data)) {}

  // Makes the fetch of the byte at `offset` fail with `code`: the operation
  // that needs it ends as at the end of data, with `code` pending.
  void FailFetchAt(std::size_t offset, int32_t code) {
    fail_offset_ = offset;
    fail_code_ = code;
  }

  // True when no byte of data is left.
  bool AtEnd() { return ByteAt(pos_) < 0; }
  // The bytes up to the next LF, which is consumed; every CR dropped.
  std::string ReadLine();
  // Skips bytes 0-32 across lines, takes a field of at most 32 bytes above
  // 32, then skips the rest of its line. 0 at the end of data; nothing (and
  // 106 pending) when the field is no number.
  std::optional<int32_t> ReadNumber();

  // The code of the last failure, 0 when none.
  int32_t pending() const { return pending_; }
  std::size_t position() const { return pos_; }

 private:
  // The byte at `at`, or -1 at the end of data and when its fetch fails.
  int ByteAt(std::size_t at);

  std::string data_;
  std::size_t pos_ = 0;
  std::size_t fail_offset_ = 0;
  int32_t fail_code_ = 0;
  bool fetch_failed_ = false;  // in the current operation
  int32_t pending_ = 0;
};

// A whole field as a number: an optional sign, then decimal digits, or a
// prefix ($, x, X, 0x, 0X) and hexadecimal digits; decimal within the signed
// 32-bit range, hexadecimal up to FFFFFFFF as two's complement (a "-"
// negating modulo 2^32). Nothing when the field does not match.
std::optional<int32_t> ModelNumber(const std::string& field);

// Without the bytes 0-32 at both ends.
std::string ModelTrim(const std::string& text);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_MODEL_RULES_H_
