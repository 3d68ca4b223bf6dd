// SimilarityScore against the plain step-by-step scorer, case by case, in
// one run; the table at the end gives how many times faster it is. The
// ratio comes from rounds that run both scorers back to back over the same
// pairs (its median over the rounds), so that a busy machine slows both
// sides of each round alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "names.h"
#include "similarity/similarity.h"
#include "support/literal_similarity.h"

namespace namescore::bench {
namespace {

constexpr int kNamesPerCase = 1024;
constexpr int32_t kWholeText = 255;
constexpr char kLiteralPrefix[] = "LiteralSimilarityScore/";
constexpr char kFastPrefix[] = "SimilarityScore/";
constexpr char kPairedPrefix[] = "Ratio/";

struct Case {
  std::string name;
  std::vector<std::pair<std::string, std::string>> pairs;
  int32_t scan_limit;
};

Case RealisticCase(std::string name, Script script, int32_t scan_limit) {
  Case c{std::move(name), {}, scan_limit};
  NameSource names(script, 0x5EED0000u + static_cast<unsigned>(script));
  const std::string reference = ReferenceName(script);
  for (int i = 0; i < kNamesPerCase; ++i) {
    c.pairs.emplace_back(reference, names.Next());
  }
  return c;
}

// 255 bytes of the sequence `names` gives, in one text.
std::string LongText(Script script, uint64_t seed) {
  NameSource names(script, seed);
  std::string text;
  while (text.size() < 255) text += names.Next() + " ";
  text.resize(255);
  return text;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back(RealisticCase("latin_names", Script::kLatin, kWholeText));
  cases.push_back(
      RealisticCase("cyrillic_names", Script::kCyrillic, kWholeText));
  cases.push_back(RealisticCase("latin_names_limit_10", Script::kLatin, 10));
  // Nothing in common: Latin letters against Cyrillic ones and digits.
  std::string latin;
  std::string other;
  for (int i = 0; i < 255; ++i) {
    latin += static_cast<char>('a' + (i * 7) % 26);
    other += static_cast<char>(i % 3 == 0 ? '0' + i % 10 : 0xE0 + (i * 5) % 32);
  }
  cases.push_back({"unrelated_255", {{latin, other}}, kWholeText});
  const std::string text = LongText(Script::kLatin, 7);
  cases.push_back({"identical_255", {{text, text}}, kWholeText});
  return cases;
}

void VerifyAgreement(const Case& c) {
  for (const auto& [first, second] : c.pairs) {
    const int32_t fast = SimilarityScore(first, second, c.scan_limit);
    const int32_t literal =
        testing_support::LiteralSimilarityScore(first, second, c.scan_limit);
    if (fast != literal) {
      std::fprintf(
          stderr, "%s: scores differ (%d, literal %d) for \"%s\" / \"%s\"\n",
          c.name.c_str(), fast, literal, first.c_str(), second.c_str());
      std::exit(1);
    }
  }
}

int32_t ScoreAll(const Case& c) {
  int32_t sum = 0;
  for (const auto& [first, second] : c.pairs) {
    sum += SimilarityScore(first, second, c.scan_limit);
  }
  return sum;
}

int32_t ScoreAllLiterally(const Case& c) {
  int32_t sum = 0;
  for (const auto& [first, second] : c.pairs) {
    sum += testing_support::LiteralSimilarityScore(first, second, c.scan_limit);
  }
  return sum;
}

void BenchFast(benchmark::State& state, const Case& c) {
  for (auto _ : state) benchmark::DoNotOptimize(ScoreAll(c));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(c.pairs.size()));
}

void BenchLiteral(benchmark::State& state, const Case& c) {
  for (auto _ : state) benchmark::DoNotOptimize(ScoreAllLiterally(c));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(c.pairs.size()));
}

// Rounds of the literal scorer and SimilarityScore over all pairs, back to
// back; the counter "ratio" is the median of the rounds' time ratios.
void BenchPaired(benchmark::State& state, const Case& c) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(ScoreAllLiterally(c));
    const Clock::time_point middle = Clock::now();
    benchmark::DoNotOptimize(ScoreAll(c));
    const Clock::time_point end = Clock::now();
    ratios.push_back(std::chrono::duration<double>(middle - start).count() /
                     std::chrono::duration<double>(end - middle).count());
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

// The console output, then for every case the median times of the literal
// scorer and of SimilarityScore and the paired ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      const auto ratio = run.counters.find("ratio");
      times_[name].push_back(ratio != run.counters.end()
                                 ? static_cast<double>(ratio->second)
                                 : run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-24s %12s %12s %8s\n", "case", "literal ns", "fast ns",
                "ratio");
    for (const auto& [name, fast_times] : times_) {
      if (name.rfind(kFastPrefix, 0) != 0) continue;
      const std::string case_name = name.substr(sizeof(kFastPrefix) - 1);
      const auto literal = times_.find(kLiteralPrefix + case_name);
      const auto paired = times_.find(kPairedPrefix + case_name);
      if (literal == times_.end() || paired == times_.end()) continue;
      std::printf("%-24s %12.0f %12.0f %7.1fx\n", case_name.c_str(),
                  Median(literal->second), Median(fast_times),
                  Median(paired->second));
    }
    std::fflush(stdout);
  }

 private:
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  std::map<std::string, std::vector<double>> times_;
};

}  // namespace
}  // namespace namescore::bench

// --verify_only checks the agreement of both scorers on every pair and
// times nothing.
int main(int argc, char** argv) {
  using namespace namescore::bench;
  static const std::vector<Case> cases = Cases();
  for (const Case& c : cases) VerifyAgreement(c);
  if (argc == 2 && std::string(argv[1]) == "--verify_only") return 0;
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((kLiteralPrefix + c.name).c_str(),
                                 BenchLiteral, c);
    benchmark::RegisterBenchmark((kFastPrefix + c.name).c_str(), BenchFast, c);
    benchmark::RegisterBenchmark((kPairedPrefix + c.name).c_str(), BenchPaired,
                                 c);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
