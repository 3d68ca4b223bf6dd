/*
 * Models how input text becomes lines and numbers. ModelReader moves one position forward through
 * its data and takes every byte from ByteAt, which is also where an injected failure appears as an
 * end of data. ReadNumber gathers a field and leaves its meaning to ModelNumber, which checks the
 * range on the digits as text before it computes anything.
 */
#include "support/model_rules.h"

namespace namescore::testing_support {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

int DigitValue(char c, int base) {
  // 99 is beyond either base, so a character that is no digit ends as -1.
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::string ModelData(const std::string& file) {
  // Without a byte 26, find gives npos and substr keeps the whole text.
  return file.substr(0, file.find('\x1A'));
}

int ModelReader::ByteAt(std::size_t at) {
  // The position does not move past a failing offset, so each later fetch there fails again.
  if (fail_code_ != 0 && at == fail_offset_) {
    fetch_failed_ = true;
    pending_ = fail_code_;
    return -1;
  }
  return at < data_.size() ? static_cast<unsigned char>(data_[at]) : -1;
}

std::string ModelReader::ReadLine() {
  std::string line;
  for (int c = ByteAt(pos_); c >= 0; c = ByteAt(pos_)) {
    ++pos_;
    if (c == '\n') break;
    if (c != '\r') line += static_cast<char>(c);
  }
  return line;
}

std::optional<int32_t> ModelReader::ReadNumber() {
  // Cleared per operation, while pending_ keeps the last code until another replaces it.
  fetch_failed_ = false;
  int c = ByteAt(pos_);
  for (; c >= 0 && c <= 32; c = ByteAt(pos_)) ++pos_;
  // Reached at the end of data and also when a fetch fails during the skip; pending_ tells the two
  // apart.
  if (c < 0) return 0;
  std::string field;
  // The size is tested first, so a full field of 32 bytes does not fetch the byte after it.
  while (field.size() < 32 && (c = ByteAt(pos_)) > 32) {
    field += static_cast<char>(c);
    ++pos_;
  }
  const std::optional<int32_t> value = ModelNumber(field);
  // Replaces the code of a fetch that failed within the field, if the part read so far is no
  // number.
  if (!value) pending_ = 106;
  // A failed fetch has ended the operation; otherwise skip to the next line.
  if (!fetch_failed_) {
    for (c = ByteAt(pos_); c >= 0; c = ByteAt(pos_)) {
      ++pos_;
      if (c == '\n') break;
    }
  }
  return value;
}

std::optional<int32_t> ModelNumber(const std::string& field) {
  std::string rest = field;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.erase(0, 1);
  }
  int base = 10;
  if (rest.rfind("0x", 0) == 0 || rest.rfind("0X", 0) == 0) {
    base = 16;
    rest.erase(0, 2);
  } else if (!rest.empty() &&
             (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    base = 16;
    rest.erase(0, 1);
  }
  // A sign or a prefix alone is not a number.
  if (rest.empty()) return std::nullopt;
  for (char c : rest) {
    if (DigitValue(c, base) < 0) return std::nullopt;
  }
  // Compare the significant digits with the largest allowed, as texts.
  const std::size_t first = rest.find_first_not_of('0');
  const std::string digits =
      first == std::string::npos ? "0" : rest.substr(first);
  const std::string largest = base == 16 ? "ffffffff"
                              : negative ? "2147483648"
                                         : "2147483647";
  std::string lowered;
  for (char c : digits) {
    lowered += (c >= 'A' && c <= 'F') ? static_cast<char>(c + 32) : c;
  }
  // Without leading zeros, a shorter text is a smaller number, and texts of equal length order as
  // their values do. Lower case is needed to match the limit's letters.
  if (lowered.size() > largest.size() ||
      (lowered.size() == largest.size() && lowered > largest)) {
    return std::nullopt;
  }
  int64_t magnitude = 0;
  for (char c : lowered) magnitude = magnitude * base + DigitValue(c, base);
  if (base == 16) {
    // Two's complement of the 32 bits, then the sign negates modulo 2^32.
    int64_t value =
        magnitude >= 0x80000000LL ? magnitude - 0x100000000LL : magnitude;
    if (negative) value = -value;
    // Happens for "-$80000000" alone: -2147483648 negates to 2147483648, which wraps back to
    // -2147483648. "-$FFFFFFFF" simply gives 1.
    if (value > 2147483647LL) value -= 0x100000000LL;
    return static_cast<int32_t>(value);
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string ModelTrim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace namescore::testing_support
