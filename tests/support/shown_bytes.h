#ifndef NAMESCORE_TESTS_SUPPORT_SHOWN_BYTES_H_
#define NAMESCORE_TESTS_SUPPORT_SHOWN_BYTES_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace namescore::testing_support {

// `bytes` for a failure message: printable ASCII as it is, every other byte
// and the backslash as \xNN.
inline std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_SHOWN_BYTES_H_
