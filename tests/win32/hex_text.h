#ifndef NAMESCORE_TESTS_WIN32_HEX_TEXT_H_
#define NAMESCORE_TESTS_WIN32_HEX_TEXT_H_

// How the driver and its harness pass byte strings to each other: upper-case
// hexadecimal, "-" for the empty string. Shared by both sides.

#include <string>
#include <string_view>

namespace namescore::testing_support {

inline std::string ToHex(std::string_view bytes) {
  if (bytes.empty()) return "-";
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False when `hex` is not of that form.
inline bool FromHex(std::string_view hex, std::string* bytes) {
  bytes->clear();
  if (hex == "-") return true;
  if (hex.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_WIN32_HEX_TEXT_H_
