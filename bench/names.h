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

  // A near-match of the reference alone, and a name of other people's
  // parts alone (Next() gives four in ten of the first kind).
  std::string NearMatch();
  std::string OtherName();

 private:
  uint64_t Random();
  std::size_t Below(std::size_t bound);
  bool Chance(int percent);
  const std::string& Pick(const std::vector<std::string>& pool);
  void Typo(std::string* name);
  void ChangeCase(std::string* name);

  Script script_;
  uint64_t state_;
};

// `count` distinct Latin personal names, the same for the same seed: given
// names of the pools, family names made of syllables, now and then a
// patronymic; one in `near_every` of them a near-match of the reference.
std::vector<std::string> DistinctNames(std::size_t count,
                                       std::size_t near_every, uint64_t seed);

// `count` distinct personal names of realistic variety, the same for the
// same seed: half Latin, half Cyrillic (Windows-1251), given names from a
// pool of about a hundred a script, family names from some two hundred
// roots and a dozen endings, patronymics made from the given names; one in
// `near_every` a near-match of the reference of its script.
std::vector<std::string> VariedNames(std::size_t count, std::size_t near_every,
                                     uint64_t seed);

}  // namespace namescore::bench

#endif  // NAMESCORE_BENCH_NAMES_H_
