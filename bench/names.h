#ifndef NAMESCORE_BENCH_NAMES_H_
#define NAMESCORE_BENCH_NAMES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace namescore::bench {

enum class Script { kLatin, kCyrillic };

// The three-part reference name of a script (Cyrillic in Windows-1251).
std::string ReferenceName(Script script);

// Personal names of 5 to 60 bytes, the same sequence for the same seed on
// every machine: many near-matches of the reference (typos, case changes,
// parts reordered, dropped or shortened to initials) among other names.
class NameSource {
 public:
  NameSource(Script script, uint64_t seed);

  std::string Next();

 private:
  uint64_t Random();
  std::size_t Below(std::size_t bound);
  bool Chance(int percent);
  const std::string& Pick(const std::vector<std::string>& pool);
  std::string NearMatch();
  std::string OtherName();
  void Typo(std::string* name);
  void ChangeCase(std::string* name);

  Script script_;
  uint64_t state_;
};

}  // namespace namescore::bench

#endif  // NAMESCORE_BENCH_NAMES_H_
