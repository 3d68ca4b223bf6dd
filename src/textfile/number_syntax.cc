/*
 * Turns text fields into signed 32-bit integers and back. Both directions work on an unsigned
 * magnitude and handle the sign separately, so the lowest value, whose magnitude does not fit
 * int32_t, needs no path of its own.
 */
#include "textfile/number_syntax.h"

namespace namescore {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseNumberField(std::string_view field) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) {
    negative = field[pos] == '-';
    ++pos;
  }

  bool hexadecimal = false;
  if (pos < field.size() &&
      (field[pos] == '$' || field[pos] == 'x' || field[pos] == 'X')) {
    hexadecimal = true;
    pos += 1;
  } else if (pos + 1 < field.size() && field[pos] == '0' &&
             (field[pos + 1] == 'x' || field[pos + 1] == 'X')) {
    hexadecimal = true;
    pos += 2;
  }
  if (pos == field.size()) return std::nullopt;

  // Accumulate in 64 bits; anything beyond the 32-bit range stops at once.
  uint64_t value = 0;
  // Negative decimals reach one further than positive ones; a hexadecimal limit ignores the sign.
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFull
                         : negative  ? 2147483648ull
                                     : 2147483647ull;
  for (; pos < field.size(); ++pos) {
    int digit;
    if (hexadecimal) {
      digit = HexDigitValue(field[pos]);
    } else {
      digit = (field[pos] >= '0' && field[pos] <= '9') ? field[pos] - '0' : -1;
    }
    if (digit < 0) return std::nullopt;
    value = value * (hexadecimal ? 16u : 10u) + static_cast<uint64_t>(digit);
    // Checking after each digit keeps the value within 32 bits before the next multiplication, so
    // the 64-bit sum cannot overflow however long the field is.
    if (value > limit) return std::nullopt;
  }

  uint32_t bits = static_cast<uint32_t>(value);
  // Unsigned negation wraps: "-$FFFFFFFF" gives 1, and "-$80000000" stays 0x80000000, the lowest
  // int32_t.
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

std::string_view FormatDecimal(int32_t value, char (&buffer)[12]) {
  // Digits come out last first, so they are written from the back. The result points into the
  // caller's buffer.
  char* end = buffer + sizeof(buffer);
  char* p = end;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return std::string_view(p, static_cast<std::size_t>(end - p));
}

}  // namespace namescore
