// Writes a settings file and a list file of generated personal names for a
// whole run: make_list <folder> <records>. The folder then holds
// settings.txt (list "people", the Latin reference, scan limit 255) and
// people.txt; the same count gives the same bytes on every machine.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "names.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace namescore::bench;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_list <folder> <records>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const long records = std::strtol(argv[2], nullptr, 10);

  if (!WriteFile(
          folder + "/settings.txt",
          "people\r\n" + ReferenceName(Script::kLatin) + "\r\n255\r\n")) {
    std::perror("settings.txt");
    return 1;
  }
  std::FILE* list = std::fopen((folder + "/people.txt").c_str(), "wb");
  if (list == nullptr) {
    std::perror("people.txt");
    return 1;
  }
  // Seven names in ten are Latin, the rest Cyrillic.
  NameSource latin(Script::kLatin, 1);
  NameSource cyrillic(Script::kCyrillic, 2);
  std::string record;
  for (long i = 0; i < records; ++i) {
    record = std::to_string(10000000 + i);
    record += "\r\n";
    record += i % 10 < 7 ? latin.Next() : cyrillic.Next();
    record += "\r\n";
    std::fwrite(record.data(), 1, record.size(), list);
  }
  if (std::fclose(list) != 0) {
    std::perror("people.txt");
    return 1;
  }
  return 0;
}
