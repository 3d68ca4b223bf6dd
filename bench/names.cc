#include "names.h"

#include <iterator>
#include <unordered_set>
#include <utility>

namespace namescore::bench {
namespace {

constexpr std::size_t kShortestName = 5;
constexpr std::size_t kLongestName = 60;

// Windows-1251 bytes of UTF-8 text made of ASCII and the Russian alphabet.
std::string Windows1251(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const unsigned code =
        ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    if (code == 0x401) {
      out += '\xA8';  // Ё
    } else if (code == 0x451) {
      out += '\xB8';  // ё
    } else {
      out += static_cast<char>(code - 0x410 + 0xC0);  // А..я
    }
  }
  return out;
}

std::vector<std::string> Windows1251(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const std::string& text : utf8) out.push_back(Windows1251(text));
  return out;
}

struct Pools {
  std::string reference;
  std::vector<std::string> first;
  std::vector<std::string> middle;
  std::vector<std::string> last;
  std::string letters;
};

const Pools& LatinPools() {
  static const Pools pools = {
      "Alexander Petrovich Ivanov",
      {"Alexander", "Alexei",    "Anna",     "Boris",  "Dmitri",   "Elena",
       "Ekaterina", "Ivan",      "Irina",    "Maria",  "Mikhail",  "Natalia",
       "Olga",      "Pavel",     "Peter",    "Sergei", "Svetlana", "Tatiana",
       "Vladimir",  "Yuri",      "John",     "Mary",   "Robert",   "Linda",
       "William",   "Elizabeth", "Alexandra"},
      {"Petrovich", "Petrovna", "Ivanovich", "Ivanovna", "Sergeevich",
       "Alexandrovich", "Alexandrovna", "Mikhailovich", "James", "Lee", "Marie",
       "Ann"},
      {"Ivanov",    "Ivanova", "Petrov",   "Petrova", "Sidorov",   "Smirnov",
       "Kuznetsov", "Popov",   "Vasiliev", "Sokolov", "Mikhailov", "Novikov",
       "Fedorov",   "Morozov", "Volkov",   "Alexeev", "Lebedev",   "Semenov",
       "Smith",     "Johnson", "Williams", "Brown",   "Ivanovsky", "Petrovsky",
       "Ivashov",   "Vanov"},
      "abcdefghijklmnopqrstuvwxyz",
  };
  return pools;
}

const Pools& CyrillicPools() {
  static const Pools pools = {
      Windows1251("Иванов Александр Петрович"),
      Windows1251({"Александр",  "Алексей",   "Анна",    "Борис",    "Дмитрий",
                   "Елена",      "Екатерина", "Иван",    "Ирина",    "Мария",
                   "Михаил",     "Наталья",   "Ольга",   "Павел",    "Пётр",
                   "Сергей",     "Светлана",  "Татьяна", "Владимир", "Юрий",
                   "Александра", "Фёдор"}),
      Windows1251({"Петрович", "Петровна", "Иванович", "Ивановна", "Сергеевич",
                   "Александрович", "Александровна", "Михайлович", "Алексеевич",
                   "Дмитриевна"}),
      Windows1251({"Иванов",   "Иванова",        "Петров",   "Петрова",
                   "Сидоров",  "Смирнов",        "Кузнецов", "Попов",
                   "Васильев", "Соколов",        "Михайлов", "Новиков",
                   "Фёдоров",  "Морозов",        "Волков",   "Алексеев",
                   "Лебедев",  "Семёнов",        "Иваненко", "Ивашов",
                   "Ванов",    "Салтыков-Щедрин"}),
      Windows1251("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
  };
  return pools;
}

const Pools& PoolsOf(Script script) {
  return script == Script::kLatin ? LatinPools() : CyrillicPools();
}

bool IsUpper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) || c == 0xA8;
}
bool IsLower(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c >= 0xE0 || c == 0xB8;
}
char Upper(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u == 0xB8) return '\xA8';
  return IsLower(u) ? static_cast<char>(u - 0x20) : c;
}
char Lower(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u == 0xA8) return '\xB8';
  return IsUpper(u) ? static_cast<char>(u + 0x20) : c;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words(1);
  for (char c : text) {
    if (c == ' ') {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  return words;
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

}  // namespace

std::string ReferenceName(Script script) { return PoolsOf(script).reference; }

NameSource::NameSource(Script script, uint64_t seed)
    : script_(script), state_(seed) {}

// splitmix64: small, fast and the same everywhere.
uint64_t NameSource::Random() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::size_t NameSource::Below(std::size_t bound) {
  return static_cast<std::size_t>(Random() % bound);
}

bool NameSource::Chance(int percent) {
  return Below(100) < static_cast<std::size_t>(percent);
}

const std::string& NameSource::Pick(const std::vector<std::string>& pool) {
  return pool[Below(pool.size())];
}

void NameSource::Typo(std::string* name) {
  if (name->size() < 2) return;
  const std::string& letters = PoolsOf(script_).letters;
  const std::size_t at = Below(name->size() - 1);
  switch (Below(4)) {
    case 0:
      (*name)[at] = letters[Below(letters.size())];
      break;
    case 1:
      name->erase(at, 1);
      break;
    case 2:
      name->insert(at, 1, letters[Below(letters.size())]);
      break;
    default:
      std::swap((*name)[at], (*name)[at + 1]);
      break;
  }
}

void NameSource::ChangeCase(std::string* name) {
  switch (Below(3)) {
    case 0:
      for (char& c : *name) c = Upper(c);
      break;
    case 1:
      for (char& c : *name) c = Lower(c);
      break;
    default: {
      char& c = (*name)[Below(name->size())];
      c = IsUpper(static_cast<unsigned char>(c)) ? Lower(c) : Upper(c);
      break;
    }
  }
}

std::string NameSource::NearMatch() {
  const Pools& pools = PoolsOf(script_);
  std::vector<std::string> words = Words(pools.reference);
  const std::size_t given = script_ == Script::kLatin ? 0 : 1;
  const std::size_t family = script_ == Script::kLatin ? 2 : 0;
  if (Chance(20)) words[given] = words[given].substr(0, 1) + ".";
  if (Chance(15))
    words.erase(words.begin() + 1 + (script_ == Script::kLatin ? 0 : 1));
  if (Chance(25)) std::swap(words.front(), words.back());
  if (Chance(10)) words[family == 0 ? 0 : words.size() - 1] += "a";
  std::string name = Join(words);
  const std::size_t typos = Below(4);
  for (std::size_t i = 0; i < typos; ++i) Typo(&name);
  if (Chance(50)) ChangeCase(&name);
  return name;
}

std::string NameSource::OtherName() {
  const Pools& pools = PoolsOf(script_);
  std::vector<std::string> words = {Pick(pools.first)};
  if (Chance(50)) words.push_back(Pick(pools.middle));
  std::string last = Pick(pools.last);
  if (Chance(8)) last += "-" + Pick(pools.last);
  words.push_back(last);
  if (Chance(30)) std::swap(words.front(), words.back());
  std::string name = Join(words);
  if (Chance(30)) Typo(&name);
  if (Chance(30)) ChangeCase(&name);
  return name;
}

std::string NameSource::Next() {
  std::string name = Chance(40) ? NearMatch() : OtherName();
  while (name.size() < kShortestName) name += " " + Pick(PoolsOf(script_).last);
  if (Chance(3)) {
    // A long name: several people's parts run together.
    while (name.size() < kLongestName) name += " " + OtherName();
  }
  if (name.size() > kLongestName) name.resize(kLongestName);
  return name;
}

}  // namespace namescore::bench

namespace namescore::bench {

std::vector<std::string> DistinctNames(std::size_t count,
                                       std::size_t near_every, uint64_t seed) {
  static const char* const kSyllables[] = {
      "ba",  "be",  "bo",  "da", "de",  "do", "ga", "go", "ka", "ko",
      "ku",  "la",  "le",  "li", "lo",  "ma", "me", "mi", "mo", "na",
      "ne",  "no",  "pa",  "po", "ra",  "re", "ri", "ro", "sa", "se",
      "so",  "ta",  "te",  "to", "va",  "ve", "vo", "za", "zo", "sha",
      "cha", "khe", "tsy", "yu", "dra", "gri"};
  static const char* const kEndings[] = {"v",     "va",   "nko",  "sky",
                                         "skaya", "shin", "chuk", "dze",
                                         "yan",   "lin",  "nov",  "rova"};
  static const char* const kGiven[] = {
      "Anna",  "Boris", "Dmitri", "Elena", "Irina", "Maria",  "Oleg",
      "Olga",  "Pavel", "Sergei", "Yuri",  "John",  "Robert", "Linda",
      "Nadia", "Igor",  "Vera",   "Lev",   "Gleb",  "Zoya",   "Kira"};
  static const char* const kPatronymics[] = {
      "Borisovich", "Olegovna", "Igorevich", "Yurievna", "Glebovich", "Lvovna"};
  NameSource near(Script::kLatin, seed ^ 0x5EED);
  uint64_t state = seed;
  auto below = [&](std::size_t bound) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::size_t>((z ^ (z >> 31)) % bound);
  };
  std::unordered_set<std::string> seen;
  std::vector<std::string> names;
  names.reserve(count);
  while (names.size() < count) {
    std::string name;
    if (below(near_every) == 0) {
      name = near.NearMatch();
    } else {
      std::string family;
      const std::size_t syllables = 2 + below(3);
      for (std::size_t i = 0; i < syllables; ++i) {
        family += kSyllables[below(std::size(kSyllables))];
      }
      family += kEndings[below(std::size(kEndings))];
      family[0] = static_cast<char>(family[0] - 0x20);
      name = kGiven[below(std::size(kGiven))];
      if (below(4) == 0) {
        name += ' ';
        name += kPatronymics[below(std::size(kPatronymics))];
      }
      name = below(3) == 0 ? family + " " + name : name + " " + family;
    }
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

}  // namespace namescore::bench
