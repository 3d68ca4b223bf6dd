// The bulk calls against plain scoring, as ratios of times taken in the
// same run, round after round (the order of the two sides alternating), so
// that a busy machine shifts both sides alike:
//   search: one reference against 1,000,000 distinct names, one in a
//     thousand a near-match: extract(limit 10, cutoff 80) on one thread
//     against score_many over every name, and the same with a limit of
//     1000, above the number of names that reach 80, so that no name is
//     left out once ten names of 100 are held;
//   extract at cutoff 0 (limits 5 and 10) against score_many, one thread;
//   matrix: 1,000 references x 100,000 names, 8 threads against 1;
//   pairs: the pairs above 80 of 1,000 queries x 1,000,000 names against
//     the matrix at cutoff 80, both on the many threads, and the memory
//     that the pairs take at their peak, taken out into three arrays; the
//     same pairs of the lists prepared once against the plain call;
//   duplicates: the pairs above 80 within 30,000 names against the pairs
//     of the list against itself, on the many threads against one, and of
//     the list prepared once against the plain call;
//   rows: 1,000,000 rows, each a pair, against score_many, one thread:
//     with the same reference in every row, and with one of its own in each.
// Each result is checked against what the plain scores say before it is
// timed. Options: --rounds N, --names N (the search list), --matrix
// REFERENCESxNAMES, --threads N (the many threads), --pairs QUERIESxNAMES,
// --duplicates N, --rows N, --queries N (0 or 0x0 leaves a part out).
#include <namescore/namescore.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <malloc.h>
#include <sched.h>
#endif

#include "names.h"

// The bytes that operator new holds now and the most it has held since a
// reset: the library takes its memory that way too.
static std::atomic<size_t> held_bytes{0};
// main sets this to the held count just before a measured call, so that earlier, higher peaks do
// not show in the result.
static std::atomic<size_t> peak_bytes{0};

static void* Held(void* block) {
  if (block == nullptr) return nullptr;
  // Counts what the allocator really set aside, which can be more than was asked for. Released
  // asks the same question of the same block, so the two counts cancel out.
  const size_t now = held_bytes += malloc_usable_size(block);
  size_t peak = peak_bytes.load();
  // A failed exchange loads the current peak into `peak`, so the loop ends either when this thread
  // has stored its value or when another thread has stored one at least as high.
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return block;
}
static void Released(void* block) {
  if (block == nullptr) return;
  // The size has to be read before the block is freed; afterwards the pointer may no longer be
  // asked about.
  held_bytes -= malloc_usable_size(block);
  std::free(block);
}

void* operator new(size_t size) {
  // A request for 0 bytes becomes 1, because malloc(0) may return null, which the next line would
  // take for a lack of memory.
  void* block = Held(std::malloc(size == 0 ? 1 : size));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size) { return operator new(size); }
// The nothrow forms hand a null back to the caller instead of throwing; Held leaves the counters
// alone in that case.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Held(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return Held(std::malloc(size == 0 ? 1 : size));
}
void operator delete(void* block) noexcept { Released(block); }
void operator delete[](void* block) noexcept { Released(block); }
// The sized forms ignore the size they are given: it is the requested one, while the counters work
// with the usable size.
void operator delete(void* block, size_t) noexcept { Released(block); }
void operator delete[](void* block, size_t) noexcept { Released(block); }

namespace {

using Clock = std::chrono::steady_clock;

// Names one after the other in one block, as a program that reads them
// from a file holds them, and the pointers and lengths the calls take.
struct Texts {
  // `bytes` points into this string, so it must not change once the constructor is done, and a
  // copied Texts would still point into the first one's block. No terminator separates the names;
  // only `lengths` tells where each ends.
  std::string block;
  std::vector<const char*> bytes;
  std::vector<size_t> lengths;

  explicit Texts(const std::vector<std::string>& texts) {
    // The block is completed before any pointer is taken, since appending can move the string's
    // memory. For "ab" and "cde" the pointers then stand at offsets 0 and 2, with lengths 2 and 3.
    for (const std::string& text : texts) block += text;
    size_t at = 0;
    for (const std::string& text : texts) {
      bytes.push_back(block.data() + at);
      lengths.push_back(text.size());
      at += text.size();
    }
  }
  size_t size() const { return bytes.size(); }
};

double Seconds(const std::function<void()>& run) {
  const Clock::time_point start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// For each round r of `rounds`, `plain(r)` and `faster(r)` back to back,
// the first of the two changing every round; prints the median time of each
// per item and the median, lowest and highest ratio plain / faster.
void CompareQueries(const char* what, size_t rounds, double items,
                    const std::function<void(size_t)>& plain,
                    const std::function<void(size_t)>& faster) {
  // At least one round is needed: the median and the lowest and highest ratio are read from these
  // vectors without a check for empty ones. main refuses --rounds below 1 and skips the per-query
  // part when there are no queries.
  std::vector<double> plain_times, faster_times, ratios;
  for (size_t round = 0; round < rounds; ++round) {
    double p, f;
    if (round % 2 == 0) {
      p = Seconds([&] { plain(round); });
      f = Seconds([&] { faster(round); });
    } else {
      f = Seconds([&] { faster(round); });
      p = Seconds([&] { plain(round); });
    }
    plain_times.push_back(p);
    faster_times.push_back(f);
    // The ratio is taken within a round, where both sides met much the same load. The printed
    // ratio is the median of these, so it need not equal the quotient of the two printed medians.
    // Above 1 means that `faster` took less time.
    ratios.push_back(p / f);
  }
  // Takes a copy, so that sorting leaves the rounds in order for the caller. With an even count it
  // gives the upper of the two middle values: the third smallest of four.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // Seconds per round become nanoseconds per item: 0.5 s over 1,000,000 names prints as 500.0.
  std::printf("%-44s %9.1f %9.1f %7.2fx  (%.2f to %.2f)\n", what,
              median(plain_times) / items * 1e9,
              median(faster_times) / items * 1e9, median(ratios),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  std::fflush(stdout);
}

// The same, each round running the same `plain` and `faster`.
void Compare(const char* what, int rounds, double items,
             const std::function<void()>& plain,
             const std::function<void()>& faster) {
  CompareQueries(
      what, static_cast<size_t>(rounds), items, [&](size_t) { plain(); },
      [&](size_t) { faster(); });
}

// Ends the process, so the code after a failed check can rely on the call having worked.
void Fail(const char* what) {
  std::fprintf(stderr, "matching_bench: %s\n", what);
  std::exit(1);
}

// The best `limit` by the plain scores, as extract must give them.
std::vector<namescore_match> BestOf(const std::vector<int32_t>& scores,
                                    int32_t cutoff, size_t limit) {
  // Filled in index order, which the stable sort keeps among equal scores. Scores {80, 95, 80}
  // with cutoff 80 and limit 2 give index 1 with 95, then index 0 with 80; index 2 ties but comes
  // later and is cut off.
  std::vector<namescore_match> all;
  for (size_t i = 0; i < scores.size(); ++i) {
    if (scores[i] >= cutoff) all.push_back(namescore_match{i, scores[i]});
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const namescore_match& a, const namescore_match& b) {
                     return a.score > b.score;
                   });
  if (all.size() > limit) all.resize(limit);
  return all;
}

void CheckExtract(const namescore_scorer* scorer, const Texts& names,
                  const std::vector<int32_t>& scores, int32_t cutoff,
                  size_t limit) {
  // One slot for each match that the limit allows; `found` then says how many were filled.
  std::vector<namescore_match> matches(limit);
  size_t found = 0;
  if (namescore_scorer_extract(scorer, names.bytes.data(), names.lengths.data(),
                               names.size(), cutoff, limit, 1, nullptr, nullptr,
                               matches.data(), &found) != NAMESCORE_OK) {
    Fail("extract failed");
  }
  const std::vector<namescore_match> best = BestOf(scores, cutoff, limit);
  // The counts are compared first, so that the loop stays within both lists. Indexes are compared
  // as well as scores, which makes the order among ties part of the check.
  if (found != best.size()) Fail("extract found another number of names");
  for (size_t i = 0; i < found; ++i) {
    if (matches[i].index != best[i].index ||
        matches[i].score != best[i].score) {
      Fail("extract differs from the plain scores");
    }
  }
}

// `scores` must be the plain scores by this same scorer of the very names in the list, in the same
// order, because a match is compared by its index into them.
void CheckPreparedExtract(const namescore_scorer* scorer,
                          const namescore_names* names,
                          const std::vector<int32_t>& scores, int32_t cutoff,
                          size_t limit) {
  std::vector<namescore_match> matches(limit);
  size_t found = 0;
  if (namescore_scorer_extract_names(scorer, names, cutoff, limit, 1, nullptr,
                                     nullptr, matches.data(),
                                     &found) != NAMESCORE_OK) {
    Fail("extract on a prepared list failed");
  }
  const std::vector<namescore_match> best = BestOf(scores, cutoff, limit);
  if (found != best.size()) Fail("prepared extract found another number");
  for (size_t i = 0; i < found; ++i) {
    if (matches[i].index != best[i].index ||
        matches[i].score != best[i].score) {
      Fail("extract on a prepared list differs from the plain scores");
    }
  }
}

// The pairs of a call taken out into three arrays, as a caller keeps them.
struct PairArrays {
  std::vector<size_t> query;
  std::vector<size_t> name;
  // One byte is enough for a score and is also what a matrix cell holds.
  std::vector<uint8_t> score;
};

// Takes over `pairs`: the handle is freed here and must not be used afterwards.
PairArrays Taken(namescore_pairs* pairs) {
  PairArrays arrays;
  // Reserving the exact count keeps the arrays from growing step by step, which would hold old and
  // new blocks at once and raise the measured peak.
  const size_t count = namescore_pairs_left(pairs);
  arrays.query.reserve(count);
  arrays.name.reserve(count);
  arrays.score.reserve(count);
  namescore_pair buffer[4096];
  // Each call hands out up to 4096 further pairs; 0 means that none are left and ends the loop.
  while (size_t given = namescore_pairs_take(pairs, buffer, 4096)) {
    for (size_t i = 0; i < given; ++i) {
      arrays.query.push_back(buffer[i].query);
      arrays.name.push_back(buffer[i].name);
      arrays.score.push_back(static_cast<uint8_t>(buffer[i].score));
    }
  }
  namescore_pairs_free(pairs);
  return arrays;
}

// A timed run of this includes copying the pairs into the arrays and freeing the handle, not just
// the search. All scoring here passes the same 255, so that the results of the different calls can
// be compared.
PairArrays PairsAbove(const Texts& queries, const Texts& names, int32_t cutoff,
                      unsigned threads) {
  namescore_pairs* pairs = nullptr;
  if (namescore_pairs_above(
          queries.bytes.data(), queries.lengths.data(), queries.size(),
          names.bytes.data(), names.lengths.data(), names.size(), 255, cutoff,
          threads, nullptr, nullptr, &pairs) != NAMESCORE_OK) {
    Fail("pairs_above failed");
  }
  return Taken(pairs);
}

// Gives each pair of the list once, with `query` the lower index; main compares their number with
// the pairs above the diagonal of the list against itself.
PairArrays Duplicates(const Texts& names, int32_t cutoff, unsigned threads) {
  namescore_pairs* pairs = nullptr;
  if (namescore_duplicates(names.bytes.data(), names.lengths.data(),
                           names.size(), 255, cutoff, threads, nullptr, nullptr,
                           &pairs) != NAMESCORE_OK) {
    Fail("duplicates failed");
  }
  return Taken(pairs);
}

// A list of `texts` prepared once (namescore_names), freed with it.
class PreparedTexts {
 public:
  PreparedTexts(const Texts& texts, unsigned threads) {
    if (namescore_names_new(texts.bytes.data(), texts.lengths.data(),
                            texts.size(), threads, nullptr, nullptr,
                            &list_) != NAMESCORE_OK) {
      Fail("no prepared list");
    }
  }
  ~PreparedTexts() { namescore_names_free(list_); }
  // The list has one owner: a copy would hold the same pointer and free it a second time.
  PreparedTexts(const PreparedTexts&) = delete;
  PreparedTexts& operator=(const PreparedTexts&) = delete;
  const namescore_names* get() const { return list_; }

 private:
  namescore_names* list_ = nullptr;
};

PairArrays PairsAbove(const PreparedTexts& queries, const PreparedTexts& names,
                      int32_t cutoff, unsigned threads) {
  namescore_pairs* pairs = nullptr;
  if (namescore_pairs_above_names(queries.get(), names.get(), 255, cutoff,
                                  threads, nullptr, nullptr,
                                  &pairs) != NAMESCORE_OK) {
    Fail("pairs_above_names failed");
  }
  return Taken(pairs);
}

PairArrays Duplicates(const PreparedTexts& names, int32_t cutoff,
                      unsigned threads) {
  namescore_pairs* pairs = nullptr;
  if (namescore_duplicates_names(names.get(), 255, cutoff, threads, nullptr,
                                 nullptr, &pairs) != NAMESCORE_OK) {
    Fail("duplicates_names failed");
  }
  return Taken(pairs);
}

// The arrays are compared element by element, so two results are equal only if their pairs also
// come in the same order.
bool operator==(const PairArrays& a, const PairArrays& b) {
  return a.query == b.query && a.name == b.name && a.score == b.score;
}

// Whether `pairs` are the non-zero scores of the row-major `matrix`.
bool AreTheMatrix(const PairArrays& pairs, const std::vector<uint8_t>& matrix,
                  size_t columns) {
  // Walks the matrix and the pairs side by side, which works only if the pairs are sorted by query
  // and then by name. With 4 columns, cell 6 is query 1, name 2.
  size_t p = 0;
  for (size_t cell = 0; cell < matrix.size(); ++cell) {
    // A cell of 0 stands for a pair that has no entry; the matrix is made with cutoff 80, and
    // scores under the cutoff are written as 0.
    if (matrix[cell] == 0) continue;
    // The end of the pairs is tested first, so that a matrix with more hits than pairs gives false
    // instead of a read past the arrays.
    if (p == pairs.score.size() || pairs.query[p] != cell / columns ||
        pairs.name[p] != cell % columns || pairs.score[p] != matrix[cell]) {
      return false;
    }
    ++p;
  }
  // Pairs left over after the last cell have no counterpart in the matrix.
  return p == pairs.score.size();
}

unsigned Cores() {
#ifdef __linux__
  // The affinity mask counts the cores this process may run on, which can be fewer than the
  // machine has. If it can't be read, the hardware count stands in, and that may be 0 when
  // unknown.
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

int main(int argc, char** argv) {
  using namescore::bench::DistinctNames;
  using namescore::bench::ReferenceName;
  using namescore::bench::Script;
  int rounds = 5;
  size_t search_names = 1000000;
  size_t matrix_references = 1000;
  size_t matrix_names = 100000;
  unsigned threads = 8;
  size_t queries = 50;
  bool varied = false;
  size_t pair_queries = 1000;
  size_t pair_names = 1000000;
  size_t duplicate_names = 30000;
  size_t rows = 1000000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    // Changes the names of the search and matrix parts only; the pairs, duplicates and rows parts
    // use distinct names whatever is chosen.
    if (option == "--list") {
      varied = std::string(argv[i + 1]) == "varied";
      if (!varied && std::string(argv[i + 1]) != "distinct") {
        Fail("--list takes distinct or varied");
      }
    } else if (option == "--queries") {
      queries = std::strtoul(argv[i + 1], nullptr, 10);
    } else if (option == "--rounds") {
      rounds = std::atoi(argv[i + 1]);
    } else if (option == "--names") {
      search_names = std::strtoul(argv[i + 1], nullptr, 10);
    } else if (option == "--matrix") {
      if (std::sscanf(argv[i + 1], "%zux%zu", &matrix_references,
                      &matrix_names) != 2) {
        Fail("--matrix takes REFERENCESxNAMES");
      }
    } else if (option == "--pairs") {
      if (std::sscanf(argv[i + 1], "%zux%zu", &pair_queries, &pair_names) !=
          2) {
        Fail("--pairs takes QUERIESxNAMES");
      }
    } else if (option == "--duplicates") {
      duplicate_names = std::strtoul(argv[i + 1], nullptr, 10);
    } else if (option == "--rows") {
      rows = std::strtoul(argv[i + 1], nullptr, 10);
    } else if (option == "--threads") {
      threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    } else {
      Fail("unknown option");
    }
  }
  // Zero rounds would leave CompareQueries without a time to take the median of, and zero names
  // would make the choice of query names divide by zero.
  if (rounds < 1 || search_names < 1 || threads < 1) Fail("bad option value");
  // The thread count that the pairs are checked with besides `threads`.
  const unsigned other_threads = threads > 1 ? (threads + 1) / 2 : 2;
  std::printf("usable cores: %u, hardware threads: %u, rounds: %d\n", Cores(),
              std::thread::hardware_concurrency(), rounds);

  if (pair_queries > 0 && pair_names > 0) {
    // Every generated list in main has a seed of its own, from 1 to 8, so a part does not compare
    // a list with itself unless it means to.
    const Texts query_texts(DistinctNames(pair_queries, 1000, 4));
    const Texts columns(DistinctNames(pair_names, 1000, 5));
    // The names are already held at this point, so subtracting this leaves only what the call and
    // the arrays add.
    const double before = static_cast<double>(held_bytes.load());
    peak_bytes = held_bytes.load();
    const PairArrays found = PairsAbove(query_texts, columns, 80, threads);
    // Read before the matrix is allocated, which at one byte a cell would take 1000 MB for 1,000 x
    // 1,000,000 names and hide the figure wanted.
    const double peak = static_cast<double>(peak_bytes.load());
    const double pair_count = static_cast<double>(found.score.size());
    std::printf(
        "pairs above 80 of %zu x %zu names: %.0f pairs; the call and the "
        "three arrays took %.2f MB at their peak beyond the names (%.2f "
        "MB); twice the pairs: %.2f MB, the matrix: %.1f MB\n",
        query_texts.size(), columns.size(), pair_count, (peak - before) / 1e6,
        before / 1e6, 2 * pair_count * sizeof(namescore_pair) / 1e6,
        static_cast<double>(query_texts.size()) *
            static_cast<double>(columns.size()) / 1e6);
    std::vector<uint8_t> matrix(query_texts.size() * columns.size());
    auto cdist = [&] {
      if (namescore_cdist(query_texts.bytes.data(), query_texts.lengths.data(),
                          query_texts.size(), columns.bytes.data(),
                          columns.lengths.data(), columns.size(), 255, 80,
                          threads, nullptr, nullptr,
                          matrix.data()) != NAMESCORE_OK) {
        Fail("cdist failed");
      }
    };
    // An untimed run that fills the matrix for the checks below.
    cdist();
    if (!AreTheMatrix(found, matrix, columns.size())) {
      Fail("the pairs are not those of the matrix");
    }
    // The other count differs from `threads`: 4 for 8 threads, 1 for 2 and 2 for 1. The order of
    // the pairs must not depend on it either.
    if (!AreTheMatrix(PairsAbove(query_texts, columns, 80, other_threads),
                      matrix, columns.size())) {
      Fail("the pairs differ between thread counts");
    }
    // Kept because the matrix is emptied on the next line, while the comparisons still need its
    // number of cells.
    const double cells = static_cast<double>(matrix.size());
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(matrix);
    const PreparedTexts prepared_queries(query_texts, threads);
    const PreparedTexts prepared_columns(columns, threads);
    if (!(PairsAbove(prepared_queries, prepared_columns, 80, threads) ==
          found)) {
      Fail("the pairs of the prepared lists differ");
    }
    std::printf("\n%-44s %9s %9s %8s\n", "", "plain ns", "bulk ns", "ratio");
    char what[80];
    std::snprintf(what, sizeof(what), "pairs above 80 vs cdist, %u threads",
                  threads);
    // cdist holds the vector by reference and asks for data() on every run, so it writes into this
    // new memory.
    matrix.resize(query_texts.size() * columns.size());
    Compare(what, rounds, cells, cdist,
            [&] { PairsAbove(query_texts, columns, 80, threads); });
    std::vector<uint8_t>().swap(matrix);
    std::snprintf(what, sizeof(what), "pairs above 80: prepared vs plain");
    // Here the plain call takes the place of the slower side, so the ratio tells how much the
    // prepared lists save. The time to prepare them is not in it.
    Compare(
        what, rounds, cells,
        [&] { PairsAbove(query_texts, columns, 80, threads); },
        [&] { PairsAbove(prepared_queries, prepared_columns, 80, threads); });
  }
  if (duplicate_names > 0) {
    const Texts list(DistinctNames(duplicate_names, 1000, 6));
    const PairArrays within = Duplicates(list, 80, threads);
    const PairArrays against = PairsAbove(list, list, 80, threads);
    size_t above = 0;
    for (size_t p = 0; p < against.score.size(); ++p) {
      // The list against itself also gives each name with itself and the mirrored pairs. Counting
      // only those with query below name leaves one of each two: (2, 5) counts, (5, 2) and (5, 5)
      // do not.
      above += against.query[p] < against.name[p];
    }
    if (above != within.score.size() ||
        !(Duplicates(list, 80, other_threads) == within)) {
      Fail("the duplicates are not the pairs above the diagonal");
    }
    const PreparedTexts prepared(list, threads);
    if (!(Duplicates(prepared, 80, threads) == within)) {
      Fail("the duplicates of the prepared list differ");
    }
    std::printf("duplicates above 80 in %zu names: %zu pairs\n", list.size(),
                within.score.size());
    char what[80];
    std::snprintf(what, sizeof(what),
                  "duplicates vs pairs of the list, %u threads", threads);
    // Halved below, this is the number of unordered pairs: 30,000 names make 30,000 x 29,999 / 2 =
    // 449,985,000. Both sides are divided by it, although the list against itself covers the whole
    // square.
    const double pairs =
        static_cast<double>(list.size()) * static_cast<double>(list.size() - 1);
    Compare(
        what, rounds, pairs / 2, [&] { PairsAbove(list, list, 80, threads); },
        [&] { Duplicates(list, 80, threads); });
    std::snprintf(what, sizeof(what), "duplicates: %u threads vs 1", threads);
    // One thread is the slower side here, so the ratio is the speed-up from the added threads.
    Compare(
        what, rounds, pairs / 2, [&] { Duplicates(list, 80, 1); },
        [&] { Duplicates(list, 80, threads); });
    Compare(
        "duplicates above 80: prepared vs plain", rounds, pairs / 2,
        [&] { Duplicates(list, 80, threads); },
        [&] { Duplicates(prepared, 80, threads); });
  }
  if (rows > 0) {
    const std::string reference = ReferenceName(Script::kLatin);
    const Texts names(DistinctNames(rows, 1000, 7));
    // All rows point at the same bytes of `reference`, which must therefore outlive the calls.
    const std::vector<const char*> references(rows, reference.data());
    const std::vector<size_t> reference_lengths(rows, reference.size());
    namescore_scorer* scorer =
        namescore_scorer_new(reference.data(), reference.size(), 255);
    if (scorer == nullptr) Fail("no scorer");
    std::vector<int32_t> scores(rows);
    std::vector<uint8_t> row_scores(rows);
    auto score_many = [&] {
      namescore_scorer_score_many(scorer, names.bytes.data(),
                                  names.lengths.data(), rows, scores.data());
    };
    auto cpdist = [&] {
      if (namescore_cpdist(references.data(), reference_lengths.data(),
                           names.bytes.data(), names.lengths.data(), rows, 255,
                           0, 1, nullptr, nullptr,
                           row_scores.data()) != NAMESCORE_OK) {
        Fail("cpdist failed");
      }
    };
    // Both run once before the timing, to fill the two score arrays that the loop compares.
    score_many();
    cpdist();
    for (size_t i = 0; i < rows; ++i) {
      if (row_scores[i] != scores[i]) Fail("cpdist differs from score_many");
    }
    Compare("rows, one reference: cpdist vs score_many", rounds,
            static_cast<double>(rows), score_many, cpdist);
    // Rows of a reference each, none the same as the row's before it:
    // every row is scored with nothing prepared.
    const Texts others(DistinctNames(rows, 1000, 8));
    auto distinct_rows = [&] {
      if (namescore_cpdist(others.bytes.data(), others.lengths.data(),
                           names.bytes.data(), names.lengths.data(), rows, 255,
                           0, 1, nullptr, nullptr,
                           row_scores.data()) != NAMESCORE_OK) {
        Fail("cpdist failed");
      }
    };
    distinct_rows();
    // score_many knows only the one reference, so these rows are checked against the one-call
    // score of each row's own pair.
    for (size_t i = 0; i < rows; ++i) {
      if (row_scores[i] != namescore_score(others.bytes[i], others.lengths[i],
                                           names.bytes[i], names.lengths[i],
                                           255)) {
        Fail("cpdist differs from the one-call score");
      }
    }
    // The first side still scores against a single prepared reference, so the ratio shows what a
    // new reference in every row costs compared with that.
    Compare("rows, each its own: cpdist vs score_many", rounds,
            static_cast<double>(rows), score_many, distinct_rows);
    namescore_scorer_free(scorer);
  }

  const std::string reference = ReferenceName(Script::kLatin);
  auto list_of = [varied](size_t count, uint64_t seed) {
    return varied ? namescore::bench::VariedNames(count, 1000, seed)
                  : DistinctNames(count, 1000, seed);
  };
  std::printf("list: %s\n", varied ? "varied (Latin and Cyrillic)"
                                   : "distinct (generated syllables)");
  const Texts names(list_of(search_names, 1));
  namescore_scorer* scorer =
      namescore_scorer_new(reference.data(), reference.size(), 255);
  if (scorer == nullptr) Fail("no scorer");
  std::vector<int32_t> scores(names.size());
  namescore_scorer_score_many(scorer, names.bytes.data(), names.lengths.data(),
                              names.size(), scores.data());
  // Printed so that a reader can tell whether the limit of 1000 below really lies above the number
  // of names that reach the cutoff; that depends on --names and --list.
  const auto at_least_80 = std::count_if(scores.begin(), scores.end(),
                                         [](int32_t s) { return s >= 80; });
  std::printf("search list: %zu distinct names, %ld of them score 80 or more\n",
              names.size(), static_cast<long>(at_least_80));
  // These are the four settings that are timed below, checked while `scores` still holds the
  // scores of `reference`.
  CheckExtract(scorer, names, scores, 80, 10);
  CheckExtract(scorer, names, scores, 80, 1000);
  CheckExtract(scorer, names, scores, 0, 5);
  CheckExtract(scorer, names, scores, 0, 10);

  std::printf("\n%-44s %9s %9s %8s\n", "", "plain ns", "bulk ns", "ratio");
  auto score_many = [&] {
    namescore_scorer_score_many(scorer, names.bytes.data(),
                                names.lengths.data(), names.size(),
                                scores.data());
  };
  // Sized for the largest limit used below; a higher limit would need more slots here.
  std::vector<namescore_match> matches(1000);
  size_t found = 0;
  auto extract = [&](int32_t cutoff, size_t limit) {
    // Cutoff and limit are copied, because they end with the outer call, while the function
    // returned runs later. The scorer, names and result slots are locals of main and outlive it.
    return [&, cutoff, limit] {
      namescore_scorer_extract(scorer, names.bytes.data(), names.lengths.data(),
                               names.size(), cutoff, limit, 1, nullptr, nullptr,
                               matches.data(), &found);
    };
  };
  const double items = static_cast<double>(names.size());
  Compare("search: extract(10, cutoff 80) vs score_many", rounds, items,
          score_many, extract(80, 10));
  // No early end: the limit is above the names that reach the cutoff, so
  // every name is looked at.
  Compare("search: extract(1000, cutoff 80) vs score_many", rounds, items,
          score_many, extract(80, 1000));
  Compare("extract(5, cutoff 0) vs score_many", rounds, items, score_many,
          extract(0, 5));
  Compare("extract(10, cutoff 0) vs score_many", rounds, items, score_many,
          extract(0, 10));

  // The same search on a list prepared once.
  namescore_names* prepared = nullptr;
  if (namescore_names_new(names.bytes.data(), names.lengths.data(),
                          names.size(), 1, nullptr, nullptr,
                          &prepared) != NAMESCORE_OK) {
    Fail("no prepared list");
  }
  CheckPreparedExtract(scorer, prepared, scores, 80, 10);
  CheckPreparedExtract(scorer, prepared, scores, 80, 1000);
  CheckPreparedExtract(scorer, prepared, scores, 0, 10);
  auto prepared_extract = [&](int32_t cutoff, size_t limit) {
    return [&, cutoff, limit] {
      namescore_scorer_extract_names(scorer, prepared, cutoff, limit, 1,
                                     nullptr, nullptr, matches.data(), &found);
    };
  };
  // Each run makes a list and frees it again, so the time includes the release and no memory piles
  // up over the rounds.
  auto prepare = [&] {
    namescore_names* list = nullptr;
    if (namescore_names_new(names.bytes.data(), names.lengths.data(),
                            names.size(), 1, nullptr, nullptr,
                            &list) != NAMESCORE_OK) {
      Fail("no prepared list");
    }
    namescore_names_free(list);
  };
  Compare("prepared: extract(10, 80) vs 1.1 extract", rounds, items,
          extract(80, 10), prepared_extract(80, 10));
  Compare("prepared: extract(10, 80) vs score_many", rounds, items, score_many,
          prepared_extract(80, 10));
  Compare("prepared: extract(1000, 80) vs 1.1 extract", rounds, items,
          extract(80, 1000), prepared_extract(80, 1000));
  // The sides are swapped in meaning: the ratio is the time to make the list over that of one
  // score_many, so 0.50 means that preparing costs half a plain pass.
  Compare("prepared: making the list vs score_many", rounds, items, prepare,
          score_many);
  // Per query: `queries` names of the list spread over it, each a scorer of
  // its own.
  std::vector<namescore_scorer*> query_scorers;
  for (size_t q = 0; q < queries; ++q) {
    // Steps through the list by 7919 from 13 and wraps at its end: names 13, 7932 and 15851 for
    // the first three queries of a long list. The remainder keeps the index valid for a short one.
    const size_t i = (q * 7919 + 13) % names.size();
    query_scorers.push_back(
        namescore_scorer_new(names.bytes[i], names.lengths[i], 255));
    if (query_scorers.back() == nullptr) Fail("no scorer");
  }
  auto query_extract = [&](size_t q) {
    namescore_scorer_extract(query_scorers[q], names.bytes.data(),
                             names.lengths.data(), names.size(), 80, 10, 1,
                             nullptr, nullptr, matches.data(), &found);
  };
  auto query_prepared = [&](size_t q) {
    namescore_scorer_extract_names(query_scorers[q], prepared, 80, 10, 1,
                                   nullptr, nullptr, matches.data(), &found);
  };
  // Overwrites `scores` with those of another reference, so every check that relies on the scores
  // of `reference` has to come before this runs.
  auto query_score_many = [&](size_t q) {
    namescore_scorer_score_many(query_scorers[q], names.bytes.data(),
                                names.lengths.data(), names.size(),
                                scores.data());
  };
  if (queries > 0) {  // --queries 0 leaves the per-query part out
    char label[80];
    std::snprintf(label, sizeof(label), "%zu queries: extract(10, 80) vs 1.1",
                  queries);
    // The number of queries is passed as the number of rounds, so each round uses the scorer of
    // its own index and the medians are taken over queries rather than repeats.
    CompareQueries(label, queries, items, query_extract, query_prepared);
    std::snprintf(label, sizeof(label), "%zu queries: vs score_many", queries);
    CompareQueries(label, queries, items, query_score_many, query_prepared);
  }
  for (namescore_scorer* query : query_scorers) namescore_scorer_free(query);
  namescore_names_free(prepared);
  namescore_scorer_free(scorer);

  if (matrix_references > 0 && matrix_names > 0) {
    const Texts references(list_of(matrix_references, 2));
    const Texts columns(list_of(matrix_names, 3));
    std::vector<uint8_t> one(references.size() * columns.size());
    std::vector<uint8_t> many(one.size());
    auto cdist = [&](unsigned count, std::vector<uint8_t>& out) {
      // `count` is copied because it ends with the outer call. `out` names a vector of the
      // enclosing block, which lives until the comparisons are done.
      return [&, count] {
        if (namescore_cdist(references.bytes.data(), references.lengths.data(),
                            references.size(), columns.bytes.data(),
                            columns.lengths.data(), columns.size(), 255, 0,
                            count, nullptr, nullptr,
                            out.data()) != NAMESCORE_OK) {
          Fail("cdist failed");
        }
      };
    };
    // The second pair of parentheses runs the function just made; Compare is later given such
    // functions without running them.
    cdist(1, one)();
    cdist(threads, many)();
    if (one != many) Fail("cdist differs between thread counts");
    char what[64];
    std::snprintf(what, sizeof(what), "matrix %zux%zu: %u threads vs 1",
                  references.size(), columns.size(), threads);
    Compare(what, rounds, static_cast<double>(one.size()), cdist(1, one),
            cdist(threads, many));

    // One thread, cutoff 80, on prepared lists against the plain ones.
    namescore_names* prepared_references = nullptr;
    namescore_names* prepared_columns = nullptr;
    if (namescore_names_new(references.bytes.data(), references.lengths.data(),
                            references.size(), 1, nullptr, nullptr,
                            &prepared_references) != NAMESCORE_OK ||
        namescore_names_new(columns.bytes.data(), columns.lengths.data(),
                            columns.size(), 1, nullptr, nullptr,
                            &prepared_columns) != NAMESCORE_OK) {
      Fail("no prepared list");
    }
    // Like cdist above, but fixed to one thread and with the cutoff open, so that the prepared
    // lists can be set against both 80 and 0.
    auto plain_at = [&](int32_t cutoff, std::vector<uint8_t>& out) {
      return [&, cutoff] {
        if (namescore_cdist(references.bytes.data(), references.lengths.data(),
                            references.size(), columns.bytes.data(),
                            columns.lengths.data(), columns.size(), 255, cutoff,
                            1, nullptr, nullptr, out.data()) != NAMESCORE_OK) {
          Fail("cdist failed");
        }
      };
    };
    auto prepared_at_80 = [&] {
      if (namescore_cdist_names(prepared_references, prepared_columns, 255, 80,
                                1, nullptr, nullptr,
                                many.data()) != NAMESCORE_OK) {
        Fail("cdist on prepared lists failed");
      }
    };
    // Replaces the scores at cutoff 0 in both matrices, so that the comparison is between two
    // results at cutoff 80.
    plain_at(80, one)();
    prepared_at_80();
    if (one != many) Fail("cdist on prepared lists differs");
    std::snprintf(what, sizeof(what), "prepared: matrix at 80 vs 1.1 at 80");
    Compare(what, rounds, static_cast<double>(one.size()), plain_at(80, one),
            prepared_at_80);
    std::snprintf(what, sizeof(what), "prepared: matrix at 80 vs 1.1 at 0");
    // The sides do different work on purpose: every score in full against only those from 80 up,
    // so the ratio shows what the cutoff and the prepared lists save together.
    Compare(what, rounds, static_cast<double>(one.size()), plain_at(0, one),
            prepared_at_80);
    namescore_names_free(prepared_references);
    namescore_names_free(prepared_columns);
  }
  return 0;
}
