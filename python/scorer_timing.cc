// The C++ side of scripts/bench-python: the time per name of Scorer::Score
// on the batch run's trimmed texts, for the names of a file (one per line).
// Usage: scorer_timing <names file> <reference> <scan limit> <repeats>.
// Prints the least nanoseconds per name over the repeats and the sum of
// the scores, which the Python side compares with its own.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "similarity/scorer.h"
#include "similarity/trim.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: scorer_timing <names> <reference> <scan limit> "
                 "<repeats>\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at < data.size();) {
    std::size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    names.emplace_back(data.data() + at, end - at);
    at = end + 1;
  }
  const namescore::Scorer scorer(namescore::Trim(argv[2]),
                                 static_cast<int32_t>(std::atol(argv[3])));
  const int repeats = std::atoi(argv[4]);

  std::vector<double> times;
  int64_t sum = 0;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    int64_t round_sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::string_view name : names) {
      round_sum += scorer.Score(namescore::Trim(name));
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    times.push_back(elapsed.count() / static_cast<double>(names.size()));
    sum = round_sum;
  }
  std::printf("%.2f %lld\n", *std::min_element(times.begin(), times.end()),
              static_cast<long long>(sum));
  return 0;
}
