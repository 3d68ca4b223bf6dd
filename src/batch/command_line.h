#ifndef NAMESCORE_BATCH_COMMAND_LINE_H_
#define NAMESCORE_BATCH_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace namescore {

// Steps one byte: the character stepping of a single-byte code page.
inline std::size_t NextSingleByteCharacter(std::string_view text,
                                           std::size_t pos) {
  return pos < text.size() ? pos + 1 : text.size();
}

namespace command_line_internal {
inline bool IsSeparator(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}
}  // namespace command_line_internal

// Argument `index` of a raw command line (0 is the program's own item):
// items are split at bytes 1-32 outside double quotes; quotes are dropped and
// join what stands around them; an empty pair of quotes between items is no
// item; there is no escape character. A missing argument is empty.
// `next(text, pos)` steps one character of the code page.
template <typename NextCharacter>
std::string CommandLineArgument(std::string_view raw, int index,
                                NextCharacter next) {
  using command_line_internal::IsSeparator;
  std::size_t pos = 0;
  std::string argument;
  for (int item = 0; item <= index; ++item) {
    for (;;) {
      while (pos < raw.size() && IsSeparator(raw[pos])) pos = next(raw, pos);
      if (pos + 1 < raw.size() && raw[pos] == '"' && raw[pos + 1] == '"') {
        pos += 2;
      } else {
        break;
      }
    }
    if (pos >= raw.size()) return std::string();

    argument.clear();
    while (pos < raw.size() && !IsSeparator(raw[pos])) {
      if (raw[pos] == '"') {
        pos = next(raw, pos);
        while (pos < raw.size() && raw[pos] != '"') {
          const std::size_t after = next(raw, pos);
          argument.append(raw.substr(pos, after - pos));
          pos = after;
        }
        if (pos < raw.size()) pos = next(raw, pos);
      } else {
        const std::size_t after = next(raw, pos);
        argument.append(raw.substr(pos, after - pos));
        pos = after;
      }
    }
  }
  return argument;
}

inline std::string CommandLineArgument(std::string_view raw, int index) {
  return CommandLineArgument(raw, index, NextSingleByteCharacter);
}

}  // namespace namescore

#endif  // NAMESCORE_BATCH_COMMAND_LINE_H_
