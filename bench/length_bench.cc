// Time per name against name length: the literal step-by-step scorer and a
// Scorer prepared once for the reference, over generated Latin names cut to
// each length in turn. Prints one CSV line per length (scripts/plot-figures
// draws them): the length, then the nanoseconds per name of each scorer, the
// least over rounds that run both back to back over the same names, so that
// a busy machine's slow rounds drop out. Before it times anything, it checks
// that both agree on every name.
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
constexpr int kRounds = 15;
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

// The least time per name of each length over all rounds.
struct LengthTimes {
  std::size_t length;
  std::vector<std::string> names;
  double literal_ns = 1e300;
  double scorer_ns = 1e300;
};

int Main() {
  const std::string reference = ReferenceName(Script::kLatin);
  const Scorer scorer(reference, kScanLimit);
  auto literal = [&](const std::string& name) {
    return testing_support::LiteralSimilarityScore(reference, name, kScanLimit);
  };
  auto prepared = [&](const std::string& name) { return scorer.Score(name); };
  std::vector<LengthTimes> lengths;
  for (const std::size_t length : kLengths) {
    lengths.push_back({length, NamesOfLength(length)});
    for (const std::string& name : lengths.back().names) {
      if (literal(name) != prepared(name)) {
        std::fprintf(stderr, "scores differ for a name of %zu bytes\n", length);
        return 1;
      }
    }
  }
  // Each round times every length, so that a busy spell of the machine
  // slows one round of all lengths rather than every round of one.
  int64_t sink = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (LengthTimes& times : lengths) {
      times.literal_ns = std::min(
          times.literal_ns, NanosecondsPerName(times.names, literal, &sink));
      times.scorer_ns = std::min(
          times.scorer_ns, NanosecondsPerName(times.names, prepared, &sink));
    }
  }
  std::printf("length,literal_ns,scorer_ns\n");
  for (const LengthTimes& times : lengths) {
    std::printf("%zu,%.1f,%.1f\n", times.length, times.literal_ns,
                times.scorer_ns);
  }
  // Never true; keeps the scores from being optimised away.
  if (sink == -1) std::printf("%lld\n", static_cast<long long>(sink));
  return 0;
}

}  // namespace
}  // namespace namescore::bench

int main() { return namescore::bench::Main(); }
