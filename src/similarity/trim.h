#ifndef NAMESCORE_SIMILARITY_TRIM_H_
#define NAMESCORE_SIMILARITY_TRIM_H_

#include <string_view>

namespace namescore {

// `text` without the bytes 0-32 at its start and its end.
inline std::string_view Trim(std::string_view text) {
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_trimmed(text[begin])) ++begin;
  while (end > begin && is_trimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace namescore

#endif  // NAMESCORE_SIMILARITY_TRIM_H_
