// Time per name against name length: the literal step-by-step scorer and a
// Scorer prepared once for the reference, over generated Latin names cut to
// each length in turn. Prints one CSV line per length (scripts/plot-figures
// draws them): the length, then the nanoseconds per name of each scorer, the
// median over rounds that run both back to back over the same names.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "names.h"
#include "similarity/scorer.h"
#include "support/literal_similarity.h"

namespace namescore::bench {
namespace {

constexpr int kNamesPerLength = 1024;
constexpr int kRounds = 7;
constexpr int32_t kScanLimit = 255;
constexpr std::size_t kLengths[] = {5,  10, 15,  20,  25,  30,  40, 50,
                                    60, 80, 100, 128, 160, 200, 255};

// Names of exactly `length` bytes: generated names joined by blanks and cut,
// with no blank at either end, so that trimming keeps the whole length.
std::vector<std::string> NamesOfLength(std::size_t length) {
  NameSource source(Script::kLatin, 0x1E9C7000u + length);
  std::vector<std::string> names;
  for (int i = 0; i < kNamesPerLength; ++i) {
    std::string name = source.Next();
    while (name.size() < length) name += " " + source.Next();
    name.resize(length);
    if (name.front() == ' ') name.front() = 'a';
    if (name.back() == ' ') name.back() = 'n';
    names.push_back(name);
  }
  return names;
}

// The nanoseconds per name that `score` takes over `names`; `sink` keeps the
// scores alive.
template <typename Score>
double NanosecondsPerName(const std::vector<std::string>& names, Score score,
                          int64_t* sink) {
  const auto start = std::chrono::steady_clock::now();
  int64_t total = 0;
  for (const std::string& name : names) total += score(name);
  const auto end = std::chrono::steady_clock::now();
  *sink += total;
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::nanoseconds>(end - start)
                 .count()) /
         static_cast<double>(names.size());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Main() {
  const std::string reference = ReferenceName(Script::kLatin);
  const Scorer scorer(reference, kScanLimit);
  int64_t sink = 0;
  std::printf("length,literal_ns,scorer_ns\n");
  for (const std::size_t length : kLengths) {
    const std::vector<std::string> names = NamesOfLength(length);
    auto literal = [&](const std::string& name) {
      return testing_support::LiteralSimilarityScore(reference, name,
                                                     kScanLimit);
    };
    auto prepared = [&](const std::string& name) { return scorer.Score(name); };
    for (const std::string& name : names) {
      if (literal(name) != prepared(name)) {
        std::fprintf(stderr, "scores differ for a name of %zu bytes\n", length);
        return 1;
      }
    }
    std::vector<double> literal_times;
    std::vector<double> scorer_times;
    for (int round = 0; round < kRounds; ++round) {
      literal_times.push_back(NanosecondsPerName(names, literal, &sink));
      scorer_times.push_back(NanosecondsPerName(names, prepared, &sink));
    }
    std::printf("%zu,%.1f,%.1f\n", length, Median(literal_times),
                Median(scorer_times));
  }
  // Never true; keeps the scores from being optimised away.
  if (sink == -1) std::printf("%lld\n", static_cast<long long>(sink));
  return 0;
}

}  // namespace
}  // namespace namescore::bench

int main() { return namescore::bench::Main(); }
