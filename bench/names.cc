/*
 * Builds pseudo-random personal names, Latin or single-byte Windows-1251 Cyrillic, as input for a
 * name-scoring benchmark. NameSource either damages a fixed reference name or assembles an
 * unrelated one from small pools, then bounds the length in Next(). DistinctNames() and
 * VariedNames() keep their own generator state for fresh names, borrow NearMatch() for the rest,
 * and drop repeats through a set. Choices come from successive draws on a seeded 64-bit state, so
 * adding, removing or moving one draw changes the names that follow it.
 */
#include "names.h"

#include <iterator>
#include <unordered_set>
#include <utility>

namespace namescore::bench {
namespace {

// Byte limits that Next() alone enforces; NearMatch() and OtherName() called directly are neither
// padded nor cut.
constexpr std::size_t kShortestName = 5;
constexpr std::size_t kLongestName = 60;

// Windows-1251 bytes of UTF-8 text made of ASCII and the Russian alphabet.
std::string Windows1251(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Plain char may be signed, so without the cast a lead byte such as 0xD0 could be negative and
    // pass the ASCII test below.
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // Joins the low 5 bits of the lead byte to the low 6 bits of the next one, and ++i consumes
    // that second byte. For А, bytes D0 90: (0x10 << 6) | 0x10 = 0x410. Characters of three or
    // more bytes are not handled, so the pools must stay within the stated alphabet.
    const unsigned code =
        ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    // Ё and ё lie outside the contiguous run А..я in both encodings, so the offset used for the
    // other letters would give them wrong bytes.
    if (code == 0x401) {
      out += '\xA8';  // Ё
    } else if (code == 0x451) {
      out += '\xB8';  // ё
    } else {
      // Shifts the run U+0410..U+044F onto 0xC0..0xFF: А becomes 0xC0 and я, 0x44F - 0x410 + 0xC0,
      // becomes 0xFF.
      out += static_cast<char>(code - 0x410 + 0xC0);  // А..я
    }
  }
  return out;
}

// Converts each element of a list. A braced list of exactly two literals also fits std::string's
// iterator-pair constructor, which makes the call ambiguous between the overloads; that is why the
// two patronymic endings further down spell out the vector type.
std::vector<std::string> Windows1251(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const std::string& text : utf8) out.push_back(Windows1251(text));
  return out;
}

// Filled by position in the functions below. The three word lists share one type, so reordering
// these fields would still compile and silently mix up the parts.
struct Pools {
  std::string reference;
  std::vector<std::string> first;
  std::vector<std::string> middle;
  std::vector<std::string> last;
  std::string letters;
};

// Built on the first call and kept until the program ends, so references handed out by PoolsOf()
// and Pick() stay valid. The reference reads given, patronymic, family, an order NearMatch()
// relies on through fixed indexes.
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

// The reference here puts the family name first, unlike the Latin one, and NearMatch() has
// separate indexes for it. Everything is converted once, so later code can treat one byte as one
// letter.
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

// Takes unsigned char because the Cyrillic bounds lie above 0x7F, where a signed char would be
// negative. Ё (0xA8) sits apart from the run 0xC0..0xDF.
bool IsUpper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) || c == 0xA8;
}
bool IsLower(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c >= 0xE0 || c == 0xB8;
}
// ASCII and А..я pairs both differ by 0x20, but ё and Ё differ by 0x10 (0xB8 and 0xA8), hence the
// separate test first. Bytes that are not lowercase letters come back unchanged.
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

// Starts with one empty word, so back() is valid from the first character and an empty text gives
// one empty word. Two spaces in a row would give an empty word between them.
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

// A space goes in only once the text has content, so leading empty words leave no blank at the
// front.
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
  // The state moves on by a fixed step, wrapping modulo 2^64, and the mixing below works on a
  // copy. A zero seed is therefore as usable as another.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Gives 0 to bound - 1 and spends exactly one draw. The bound must not be zero, since the
// remainder would be undefined; callers make sure that pools and names are not empty.
std::size_t NameSource::Below(std::size_t bound) {
  return static_cast<std::size_t>(Random() % bound);
}

// With percent = 20 the values 0..19 out of 0..99 succeed, so 0 never succeeds and 100 always
// does. The draw is spent either way.
bool NameSource::Chance(int percent) {
  return Below(100) < static_cast<std::size_t>(percent);
}

const std::string& NameSource::Pick(const std::vector<std::string>& pool) {
  return pool[Below(pool.size())];
}

void NameSource::Typo(std::string* name) {
  // With one byte the bound below would be Below(0), and with none the size would wrap around. The
  // guard also means that an erase leaves at least one byte.
  if (name->size() < 2) return;
  const std::string& letters = PoolsOf(script_).letters;
  // Stops one short of the last index so that the swap can reach at + 1. For "Ivanov" the position
  // is 0..4: the final byte can be swapped, but is not replaced or erased directly.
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
      // Two equal neighbours leave the name as it was, as does a replacement that draws the letter
      // already there, so a typo does not guarantee a difference.
      std::swap((*name)[at], (*name)[at + 1]);
      break;
  }
}

// Uppercases everything, lowercases everything or flips one byte, each a third of the time. The
// name must not be empty, because the last case draws a position from its size.
void NameSource::ChangeCase(std::string* name) {
  switch (Below(3)) {
    case 0:
      for (char& c : *name) c = Upper(c);
      break;
    case 1:
      for (char& c : *name) c = Lower(c);
      break;
    default: {
      // The position may fall on a space, dot or hyphen, which neither Upper() nor Lower() alters,
      // so the name can stay the same.
      char& c = (*name)[Below(name->size())];
      c = IsUpper(static_cast<unsigned char>(c)) ? Lower(c) : Upper(c);
      break;
    }
  }
}

// Edits whole words first and characters afterwards, since the word steps need the reference still
// split in three. A Latin run might go "A. Petrovich Ivanov", "A. Ivanov", "Ivanov A.", then typos
// and case. The steps are independent and can all be skipped: 0.8 × 0.85 × 0.75 × 0.9 × 0.25 ×
// 0.5, about 5.7% of calls, return the reference itself.
std::string NameSource::NearMatch() {
  const Pools& pools = PoolsOf(script_);
  std::vector<std::string> words = Words(pools.reference);
  const std::size_t given = script_ == Script::kLatin ? 0 : 1;
  const std::size_t family = script_ == Script::kLatin ? 2 : 0;
  // Must come before the drop and the swap, while the given name still has its original index.
  // Taking one byte is a whole letter in either script.
  if (Chance(20)) words[given] = words[given].substr(0, 1) + ".";
  // Removes the patronymic, at index 1 in the Latin order and index 2 in the Cyrillic one.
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

// Draws the parts independently, so a masculine given name can meet a feminine family name. The
// pools also contain the reference's own parts, so a result may share words with it.
std::string NameSource::OtherName() {
  const Pools& pools = PoolsOf(script_);
  std::vector<std::string> words = {Pick(pools.first)};
  if (Chance(50)) words.push_back(Pick(pools.middle));
  std::string last = Pick(pools.last);
  if (Chance(8)) last += "-" + Pick(pools.last);
  words.push_back(last);
  // Exchanges only the outer words and leaves a patronymic in the middle: "Ivan Petrovich Popov"
  // becomes "Popov Petrovich Ivan".
  if (Chance(30)) std::swap(words.front(), words.back());
  std::string name = Join(words);
  if (Chance(30)) Typo(&name);
  if (Chance(30)) ChangeCase(&name);
  return name;
}

std::string NameSource::Next() {
  std::string name = Chance(40) ? NearMatch() : OtherName();
  while (name.size() < kShortestName) name += " " + Pick(PoolsOf(script_).last);
  // Appending stops at 60 bytes or more and the cut below removes the excess, so these names are
  // exactly 60 bytes long and may end in the middle of a word.
  if (Chance(3)) {
    // A long name: several people's parts run together.
    while (name.size() < kLongestName) name += " " + OtherName();
  }
  // Cutting by bytes cannot split a letter, because both scripts use one byte for each.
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
  // The altered seed gives this source a different starting state from the local generator, which
  // uses the same algorithm. With equal seeds both would produce the same numbers, tying the
  // near-matches to the choices made below.
  NameSource near(Script::kLatin, seed ^ 0x5EED);
  uint64_t state = seed;
  // Repeats the arithmetic of NameSource::Random(), which is private, on a local state.
  // Near-matches therefore do not advance this sequence.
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
    // near_every must be at least 1, and 1 makes every name a near-match. The rate applies to
    // attempts: near-matches repeat more readily and repeats are discarded, so their share of the
    // result can be lower.
    if (below(near_every) == 0) {
      name = near.NearMatch();
    } else {
      std::string family;
      // Two to four syllables, then an ending: "ga" + "ri" + "nov" makes "garinov".
      const std::size_t syllables = 2 + below(3);
      for (std::size_t i = 0; i < syllables; ++i) {
        family += kSyllables[below(std::size(kSyllables))];
      }
      family += kEndings[below(std::size(kEndings))];
      // Subtracting 0x20 capitalises an ASCII lowercase letter, so each entry in kSyllables has to
      // begin with one.
      family[0] = static_cast<char>(family[0] - 0x20);
      name = kGiven[below(std::size(kGiven))];
      if (below(4) == 0) {
        name += ' ';
        name += kPatronymics[below(std::size(kPatronymics))];
      }
      // Moves the family name in front of the whole rest, so a patronymic stays behind its given
      // name: "Garinov Anna Lvovna".
      name = below(3) == 0 ? family + " " + name : name + " " + family;
    }
    // A repeat adds nothing and the loop tries again. The count must stay within what the parts
    // can form, or the loop would not end.
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

}  // namespace namescore::bench

namespace namescore::bench {
namespace {

// The name parts of one script for VariedNames.
struct VariedPools {
  std::vector<std::string> given;
  std::vector<std::string> roots;
  std::vector<std::string> endings;
  std::vector<std::string> patronymic_endings;  // male, female
};

const VariedPools& LatinVariedPools() {
  static const VariedPools pools = {
      {"Aaron",     "Adam",     "Adrian",   "Agnes",   "Alan",    "Albert",
       "Alice",     "Amelia",   "Andrew",   "Angela",  "Anton",   "Arthur",
       "Barbara",   "Beatrice", "Benedict", "Bernard", "Camille", "Carl",
       "Caroline",  "Cecilia",  "Charles",  "Clara",   "Daniel",  "David",
       "Diana",     "Dorothy",  "Edgar",    "Edith",   "Edward",  "Eleanor",
       "Emil",      "Emma",     "Eric",     "Eva",     "Felix",   "Frances",
       "Frank",     "Gabriel",  "George",   "Grace",   "Gregory", "Hannah",
       "Harold",    "Helen",    "Henry",    "Hugo",    "Ida",     "Isaac",
       "Jacob",     "Jane",     "Joseph",   "Judith",  "Julia",   "Karl",
       "Katherine", "Konrad",   "Laura",    "Leon",    "Lucy",    "Ludwig",
       "Margaret",  "Martin",   "Matthew",  "Miriam",  "Nathan",  "Nicholas",
       "Nora",      "Oscar",    "Otto",     "Patrick", "Paula",   "Philip",
       "Rachel",    "Raymond",  "Rebecca",  "Richard", "Rose",    "Samuel",
       "Sarah",     "Simon",    "Sophie",   "Stefan",  "Susan",   "Theodor",
       "Thomas",    "Ursula",   "Victor",   "Walter",  "Wilhelm", "Zoe"},
      {"Abram", "Adler",  "Bach",   "Baker",  "Bauer",  "Beck",    "Berg",
       "Blum",  "Brandt", "Braun",  "Carter", "Clark",  "Cohen",   "Cook",
       "Dahl",  "Decker", "Dietz",  "Eck",    "Engel",  "Falk",    "Fisch",
       "Frank", "Fried",  "Fuchs",  "Gold",   "Graf",   "Green",   "Gross",
       "Haas",  "Hahn",   "Hart",   "Heller", "Hill",   "Hoff",    "Horn",
       "Jung",  "Kahn",   "Kaiser", "Keller", "Klein",  "Koch",    "Kraus",
       "Kuhn",  "Lang",   "Lehman", "Lind",   "Lorenz", "Marsh",   "Mayer",
       "Moss",  "Nagel",  "Neu",    "Ober",   "Ort",    "Park",    "Pohl",
       "Price", "Rau",    "Reed",   "Rich",   "Roth",   "Rubin",   "Sachs",
       "Sand",  "Schal",  "Stein",  "Stern",  "Stock",  "Strauss", "Thal",
       "Vogel", "Wald",   "Walker", "Weber",  "Weiss",  "West",    "Wolf",
       "Young", "Zimmer", "Zorn",   "Abel",   "Berez",  "Dubin",   "Gorsk",
       "Kowal", "Lisk",   "Nowak",  "Pawl",   "Sobol",  "Wisn"},
      {"", "", "", "er", "man", "mann", "son", "sen", "ski", "berg", "feld",
       "stein", "ow", "ick"},
      {"ovich", "ovna"},
  };
  return pools;
}

const VariedPools& CyrillicVariedPools() {
  static const VariedPools pools = {
      Windows1251(
          {"Аркадий",  "Арсений",   "Артём",      "Богдан",    "Вадим",
           "Валентин", "Валерий",   "Варвара",    "Василиса",  "Вениамин",
           "Вера",     "Виктор",    "Виктория",   "Виталий",   "Всеволод",
           "Галина",   "Геннадий",  "Георгий",    "Глеб",      "Григорий",
           "Даниил",   "Дарья",     "Денис",      "Евгений",   "Евгения",
           "Егор",     "Елизавета", "Жанна",      "Зинаида",   "Злата",
           "Игнат",    "Игорь",     "Илья",       "Инна",      "Кира",
           "Кирилл",   "Клавдия",   "Константин", "Ксения",    "Лариса",
           "Лев",      "Леонид",    "Лидия",      "Любовь",    "Людмила",
           "Макар",    "Максим",    "Марат",      "Марина",    "Матвей",
           "Надежда",  "Нина",      "Никита",     "Олег",      "Полина",
           "Прохор",   "Раиса",     "Роман",      "Ростислав", "Руслан",
           "Семён",    "Софья",     "Станислав",  "Степан",    "Тамара",
           "Тимофей",  "Тимур",     "Ульяна",     "Фаина",     "Филипп",
           "Харитон",  "Эдуард",    "Элеонора",   "Юлия",      "Яков",
           "Ярослав",  "Ярослава",  "Антонина",   "Зоя",       "Эмма"}),
      Windows1251(
          {"Абрам", "Бел",   "Бобр",   "Богдан", "Бор",   "Бык",  "Вар",
           "Вдов",  "Вер",   "Вил",    "Вороб",  "Гор",   "Гуль", "Дерев",
           "Добр",  "Дуб",   "Ерём",   "Жар",    "Журав", "Заяц", "Звер",
           "Зим",   "Зуб",   "Калин",  "Карп",   "Кис",   "Клим", "Ков",
           "Козл",  "Комар", "Крав",   "Крыл",   "Куз",   "Лап",  "Лис",
           "Лук",   "Мал",   "Медвед", "Мельн",  "Мор",   "Муш",  "Нечай",
           "Орл",   "Осип",  "Пав",    "Пан",    "Пес",   "Плат", "Полян",
           "Рог",   "Рыб",   "Сав",    "Сел",    "Сем",   "Сок",  "Стар",
           "Тар",   "Тит",   "Топор",  "Тур",    "Уш",    "Фом",  "Хар",
           "Хлеб",  "Цвет",  "Чайк",   "Черн",   "Шал",   "Шар",  "Шест",
           "Щук",   "Юд",    "Яблок",  "Ягод",   "Ясн",   "Бар",  "Гал",
           "Дан",   "Жук",   "Лоб",    "Мух",    "Нос",   "Пуш",  "Руд"}),
      Windows1251({"ов", "ев", "ин", "ова", "ева", "ина", "енко", "ский",
                   "ская", "ук", "ич", "ых", "ец", "ко"}),
      Windows1251(std::vector<std::string>{"ович", "овна"}),
  };
  return pools;
}

}  // namespace

std::vector<std::string> VariedNames(std::size_t count, std::size_t near_every,
                                     uint64_t seed) {
  // Each script has its own near-match source, which advances only when that script is drawn. The
  // Latin one is seeded as in DistinctNames(), so for equal seeds both functions draw on the same
  // series of Latin near-matches.
  NameSource latin_near(Script::kLatin, seed ^ 0x5EED);
  NameSource cyrillic_near(Script::kCyrillic, seed ^ 0xC5EED);
  uint64_t state = seed;
  auto below = [&](std::size_t bound) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::size_t>((z ^ (z >> 31)) % bound);
  };
  // Without the explicit return type the lambda would return a copy of the string. The reference
  // stays valid because the pools are static.
  auto pick = [&](const std::vector<std::string>& pool) -> const std::string& {
    return pool[below(pool.size())];
  };
  std::unordered_set<std::string> seen;
  std::vector<std::string> names;
  names.reserve(count);
  while (names.size() < count) {
    // Chosen afresh for each attempt, so the two scripts come out about even rather than exactly
    // half and half.
    const bool latin = below(2) == 0;
    std::string name;
    if (below(near_every) == 0) {
      name = latin ? latin_near.NearMatch() : cyrillic_near.NearMatch();
    } else {
      const VariedPools& pools =
          latin ? LatinVariedPools() : CyrillicVariedPools();
      std::string family = pick(pools.roots) + pick(pools.endings);
      // One family name in twelve is doubled, as in "Белов-Рыбин" from "Бел" + "ов" and "Рыб" +
      // "ин".
      if (below(12) == 0)
        family += "-" + pick(pools.roots) + pick(pools.endings);
      std::vector<std::string> words = {pick(pools.given)};
      if (below(3) == 0) {
        // Picks a second given name as the father's and adds either ending, without matching it to
        // the first name: "Adam" gives "Adamovich" or "Adamovna". below(2) needs both endings to
        // be present in the pool.
        words.push_back(pick(pools.given) + pools.patronymic_endings[below(2)]);
      }
      words.push_back(family);
      if (below(3) == 0) std::swap(words.front(), words.back());
      name = Join(words);
    }
    // Compares finished byte strings, so the same parts in another order count as a different
    // name.
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

}  // namespace namescore::bench
