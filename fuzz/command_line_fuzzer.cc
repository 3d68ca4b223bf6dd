// The command-line splitter against a model of the splitting rules, over
// single-byte and double-byte code pages; and BuildCommandLine split back.
//
// Input: a mode byte, then the raw command line (bit 0 clear; bit 1 picks a
// double-byte code page) or NUL-separated arguments to build (bit 0 set).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "fuzz_check.h"
#include "platform/posix/raw_command_line.h"

namespace {

using namescore::fuzzing::Check;
using namescore::fuzzing::Shown;

constexpr int kIndexes = 10;

// A double-byte code page in which every byte from 0x81 to 0xFE leads a
// character of two bytes, whatever the second one is.
std::size_t NextDoubleByteCharacter(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  const unsigned char c = static_cast<unsigned char>(text[pos]);
  const std::size_t step = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
  return pos + step < text.size() ? pos + step : text.size();
}

// Every item of `raw`, split character by character by the rules: items
// part at separators (1-32) outside quotes, quotes are dropped, and a pair
// of quotes where an item could start is no item.
template <typename Next>
std::vector<std::string> ModelItems(std::string_view raw, Next next) {
  std::vector<std::string_view> characters;
  for (std::size_t pos = 0; pos < raw.size();) {
    const std::size_t after = next(raw, pos);
    characters.push_back(raw.substr(pos, after - pos));
    pos = after;
  }
  auto separator = [](std::string_view c) {
    return c.size() == 1 && static_cast<unsigned char>(c[0]) >= 1 &&
           static_cast<unsigned char>(c[0]) <= 32;
  };
  auto quote = [](std::string_view c) { return c == "\""; };

  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = characters.size();
  for (;;) {
    while (i < n) {
      if (separator(characters[i])) {
        ++i;
      } else if (quote(characters[i]) && i + 1 < n &&
                 quote(characters[i + 1])) {
        i += 2;
      } else {
        break;
      }
    }
    if (i >= n) return items;
    std::string item;
    bool quoted = false;
    for (; i < n; ++i) {
      if (quote(characters[i])) {
        quoted = !quoted;
      } else if (!quoted && separator(characters[i])) {
        break;
      } else {
        item += characters[i];
      }
    }
    items.push_back(item);
  }
}

template <typename Next>
void CheckSplit(std::string_view raw, Next next,
                const std::vector<std::string>& items) {
  for (int index = 0; index < kIndexes; ++index) {
    const std::string argument =
        namescore::CommandLineArgument(raw, index, next);
    const std::size_t at = static_cast<std::size_t>(index);
    const std::string expected = at < items.size() ? items[at] : "";
    Check(argument == expected, "argument", [&] {
      return "argument " + std::to_string(index) + " of " +
             Shown(std::string(raw)) + ": " + Shown(argument) + " instead of " +
             Shown(expected);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  if ((mode & 1) == 0) {
    if ((mode & 2) == 0) {
      CheckSplit(rest, namescore::NextSingleByteCharacter,
                 ModelItems(rest, namescore::NextSingleByteCharacter));
    } else {
      CheckSplit(rest, NextDoubleByteCharacter,
                 ModelItems(rest, NextDoubleByteCharacter));
    }
    return 0;
  }

  // Arguments as the platform hands them over: no NUL inside.
  std::vector<std::string> arguments(1);
  for (char c : rest) {
    if (c == '\0') {
      arguments.emplace_back();
    } else {
      arguments.back() += c;
    }
  }
  // Each comes back whole, without its quotes; an empty one is no item.
  std::vector<std::string> expected;
  for (const std::string& argument : arguments) {
    std::string unquoted;
    for (char c : argument) {
      if (c != '"') unquoted += c;
    }
    if (!unquoted.empty()) expected.push_back(unquoted);
  }
  if (expected.size() >= kIndexes) return 0;
  const std::string raw = namescore::BuildCommandLine(arguments);
  CheckSplit(raw, namescore::NextSingleByteCharacter, expected);
  return 0;
}
