// The scorers against the plain step-by-step scorer, case by case, in one
// run: the one-call SimilarityScore, and a Scorer prepared once per case for
// its reference, as the run uses it. The table at the end gives how many
// times faster each is. A ratio comes from rounds that run the literal
// scorer and the other one back to back over the same names (its median
// over the rounds), so that a busy machine slows both sides of each round
// alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bound_agreement.h"
#include "names.h"
#include "similarity/scorer.h"
#include "similarity/similarity.h"
#include "support/literal_similarity.h"
#include "support/shown_bytes.h"

namespace namescore::bench {
namespace {

constexpr int kNamesPerCase = 1024;
constexpr int32_t kWholeText = 255;

// The benchmarks of a case, by the prefix of their names.
constexpr char kLiteralPrefix[] = "LiteralSimilarityScore/";
constexpr char kOneCallPrefix[] = "SimilarityScore/";
constexpr char kScorerPrefix[] = "Scorer/";
constexpr char kOneCallRatioPrefix[] = "SimilarityScoreRatio/";
constexpr char kScorerRatioPrefix[] = "ScorerRatio/";

// Names scored against one reference, as in a run, and the Scorer for it,
// prepared once.
struct Case {
  Case(std::string case_name, std::string reference_text,
       std::vector<std::string> case_names, int32_t limit)
      : name(std::move(case_name)),
        reference(std::move(reference_text)),
        names(std::move(case_names)),
        scan_limit(limit),
        scorer(std::make_shared<const Scorer>(reference, scan_limit)) {}

  std::string name;
  std::string reference;
  std::vector<std::string> names;
  int32_t scan_limit;
  std::shared_ptr<const Scorer> scorer;
};

Case RealisticCase(std::string name, Script script, int32_t scan_limit) {
  NameSource source(script, 0x5EED0000u + static_cast<unsigned>(script));
  std::vector<std::string> names;
  for (int i = 0; i < kNamesPerCase; ++i) names.push_back(source.Next());
  return Case(std::move(name), ReferenceName(script), std::move(names),
              scan_limit);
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
  cases.emplace_back("unrelated_255", latin, std::vector{other}, kWholeText);
  const std::string text = LongText(Script::kLatin, 7);
  cases.emplace_back("identical_255", text, std::vector{text}, kWholeText);
  return cases;
}

// Ends the program when a scorer differs from the literal scorer.
void CheckScore(const char* what, int32_t score, int32_t literal,
                const std::string& reference, const std::string& name,
                int32_t scan_limit) {
  if (score == literal) return;
  std::fprintf(stderr,
               "%s: scores differ (%d, literal %d) for \"%s\" / \"%s\", scan "
               "limit %d\n",
               what, score, literal,
               testing_support::ShownBytes(reference).c_str(),
               testing_support::ShownBytes(name).c_str(), scan_limit);
  std::exit(1);
}

void VerifyAgreement(const Case& c) {
  const Scorer& scorer = *c.scorer;
  for (const std::string& name : c.names) {
    const int32_t literal = testing_support::LiteralSimilarityScore(
        c.reference, name, c.scan_limit);
    CheckScore(c.name.c_str(), SimilarityScore(c.reference, name, c.scan_limit),
               literal, c.reference, name, c.scan_limit);
    CheckScore(c.name.c_str(), scorer.Score(name), literal, c.reference, name,
               c.scan_limit);
  }
}

// Random pairs against the literal scorer, each reference with several
// names through one Scorer: texts over small alphabets, so that chunks match
// often, or over all byte values, mostly short, some beyond the cut, with
// scan limits from below 1 to above 255.
void VerifyRandomPairs(int pairs) {
  constexpr int kNamesPerReference = 8;
  std::mt19937 random(20261222);
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  const std::string alphabets[] = {"ab", "abcAB \xC0\xE0\xA8\xB8",
                                   "aeiou nrstlAEIOU", every_byte};
  const int32_t limits[] = {INT_MIN, -1, 0,  1,   2,   3,   4,   5,      6,
                            7,       10, 20, 254, 255, 256, 300, INT_MAX};
  auto length = [&]() -> std::size_t {
    const auto kind = random() % 100;
    if (kind < 3) return 200 + random() % 101;  // around the cut
    if (kind < 10) return random() % 130;
    return random() % 40;
  };
  for (int done = 0; done < pairs; done += kNamesPerReference) {
    const std::string& alphabet = alphabets[random() % std::size(alphabets)];
    auto text = [&](std::size_t size) {
      std::string t(size, ' ');
      for (char& ch : t) ch = alphabet[random() % alphabet.size()];
      return t;
    };
    const std::string reference = text(length());
    const int32_t limit = limits[random() % std::size(limits)];
    const Scorer scorer(reference, limit);
    for (int i = 0; i < kNamesPerReference; ++i) {
      // Names that share a beginning with the reference now and then.
      std::string name = text(length());
      if (random() % 4 == 0) {
        name = reference.substr(0, random() % (reference.size() + 1)) + name;
      }
      const int32_t literal =
          testing_support::LiteralSimilarityScore(reference, name, limit);
      CheckScore("random pair", scorer.Score(name), literal, reference, name,
                 limit);
      CheckScore("random pair, one call",
                 SimilarityScore(reference, name, limit), literal, reference,
                 name, limit);
    }
  }
}

int32_t ScoreAllLiterally(const Case& c) {
  int32_t sum = 0;
  for (const std::string& name : c.names) {
    sum += testing_support::LiteralSimilarityScore(c.reference, name,
                                                   c.scan_limit);
  }
  return sum;
}

int32_t ScoreAllOneCall(const Case& c) {
  int32_t sum = 0;
  for (const std::string& name : c.names) {
    sum += SimilarityScore(c.reference, name, c.scan_limit);
  }
  return sum;
}

// As the run does: the Scorer was made once, before the names.
int32_t ScoreAllWithScorer(const Case& c) {
  const Scorer& scorer = *c.scorer;
  int32_t sum = 0;
  for (const std::string& name : c.names) sum += scorer.Score(name);
  return sum;
}

using ScoreAll = int32_t (*)(const Case&);

void BenchScores(benchmark::State& state, const Case& c, ScoreAll score_all) {
  for (auto _ : state) benchmark::DoNotOptimize(score_all(c));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(c.names.size()));
}

// Rounds of the literal scorer and `score_all` over all names, back to
// back; the counter "ratio" is the median of the rounds' time ratios.
void BenchPaired(benchmark::State& state, const Case& c, ScoreAll score_all) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(ScoreAllLiterally(c));
    const Clock::time_point middle = Clock::now();
    benchmark::DoNotOptimize(score_all(c));
    const Clock::time_point end = Clock::now();
    ratios.push_back(std::chrono::duration<double>(middle - start).count() /
                     std::chrono::duration<double>(end - middle).count());
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

// The console output, then for every case the median times per name of the
// literal scorer, the one-call score and the Scorer, and the paired ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(const std::vector<Case>& cases) : cases_(cases) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const auto ratio = run.counters.find("ratio");
      results_[run.run_name.function_name].push_back(
          ratio != run.counters.end() ? static_cast<double>(ratio->second)
                                      : run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %10s %10s %10s %9s %9s\n", "case", "literal ns",
                "one call", "Scorer", "one call", "Scorer");
    std::printf("%-22s %10s %10s %10s %9s %9s\n", "", "per name", "ns", "ns",
                "ratio", "ratio");
    for (const Case& c : cases_) {
      const double names = static_cast<double>(c.names.size());
      std::printf(
          "%-22s %10.0f %10.1f %10.1f %8.1fx %8.1fx\n", c.name.c_str(),
          Median(kLiteralPrefix, c) / names, Median(kOneCallPrefix, c) / names,
          Median(kScorerPrefix, c) / names, Median(kOneCallRatioPrefix, c),
          Median(kScorerRatioPrefix, c));
    }
    std::fflush(stdout);
  }

 private:
  // The median of what the benchmark `prefix` + the case's name gave; 0 if
  // it did not run.
  double Median(const char* prefix, const Case& c) const {
    const auto found = results_.find(prefix + c.name);
    if (found == results_.end()) return 0;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  const std::vector<Case>& cases_;
  std::map<std::string, std::vector<double>> results_;
};

}  // namespace
}  // namespace namescore::bench

// --verify_only checks the agreement of the scorers with the literal one on
// every benchmarked pair and on a million random pairs, and that of the
// score bound and the cutoff scores with it on ten million random and
// generated pairs (on up to eight threads), and times nothing.
int main(int argc, char** argv) {
  using namespace namescore::bench;
  static const std::vector<Case> cases = Cases();
  for (const Case& c : cases) VerifyAgreement(c);
  if (argc == 2 && std::string(argv[1]) == "--verify_only") {
    constexpr int kRandomPairs = 1000000;
    VerifyRandomPairs(kRandomPairs);
    std::printf("%d random pairs agree\n", kRandomPairs);
    constexpr long kBoundPairs = 10000000;
    const unsigned threads = std::min(8u, std::thread::hardware_concurrency());
    VerifyBoundAgreement(kBoundPairs, threads);
    std::printf("the bound and the cutoff scores agree on %ld pairs\n",
                kBoundPairs);
    return 0;
  }
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((kLiteralPrefix + c.name).c_str(), BenchScores,
                                 c, ScoreAllLiterally);
    benchmark::RegisterBenchmark((kOneCallPrefix + c.name).c_str(), BenchScores,
                                 c, ScoreAllOneCall);
    benchmark::RegisterBenchmark((kScorerPrefix + c.name).c_str(), BenchScores,
                                 c, ScoreAllWithScorer);
    benchmark::RegisterBenchmark((kOneCallRatioPrefix + c.name).c_str(),
                                 BenchPaired, c, ScoreAllOneCall);
    benchmark::RegisterBenchmark((kScorerRatioPrefix + c.name).c_str(),
                                 BenchPaired, c, ScoreAllWithScorer);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(cases);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
