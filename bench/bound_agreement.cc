/*
 * Tests the fast scorer against the literal one on random pairs. For each of two vector paths
 * VerifyBoundAgreement starts threads that run VerifySome, each with a PairSource of its own. One
 * reference is drawn and then scored against a batch of names: the bound, the cutoff score and the
 * one-call form name by name, the prepared list once the batch is full. A source must be asked for
 * Reference() before Name(), because the reference settles the kind and alphabet that its names
 * use.
 */
#include "bound_agreement.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "matching/bulk.h"
#include "matching/class_bounds.h"
#include "matching/cutoff_scorer.h"
#include "matching/prepared_names.h"
#include "names.h"
#include "similarity/trim.h"
#include "support/literal_similarity.h"
#include "support/shown_bytes.h"

namespace namescore::bench {
namespace {

constexpr int kNamesPerReference = 8;

// Taken by Disagree and still held when it calls std::exit, which does not unwind the stack, so a
// second thread that disagrees waits here and prints nothing.
std::mutex report;

[[noreturn]] void Disagree(const char* what, int32_t got, int32_t literal,
                           const std::string& reference,
                           const std::string& name, int32_t scan_limit,
                           int32_t cutoff) {
  std::lock_guard<std::mutex> lock(report);
  std::fprintf(stderr,
               "%s: %d against the literal score %d for \"%s\" / \"%s\", scan "
               "limit %d, cutoff %d\n",
               what, got, literal,
               testing_support::ShownBytes(reference).c_str(),
               testing_support::ShownBytes(name).c_str(), scan_limit, cutoff);
  std::exit(1);
}

// Texts over small alphabets (so that chunks match often and removals join
// bytes into new pairs), over every byte value, and personal names near and
// far from a reference; lengths mostly short, some around the cut.
class PairSource {
 public:
  explicit PairSource(uint64_t seed)
      : random_(seed),
        names_(Script::kLatin, seed),
        cyrillic_(Script::kCyrillic, seed) {
    // The counter is an int because an unsigned char wraps from 255 to 0 and would never reach
    // 256.
    for (int byte = 0; byte < 256; ++byte)
      every_byte_ += static_cast<char>(byte);
  }

  std::string Reference() {
    // Kinds 0 to 2 make texts over a random alphabet; kind 3, one in four, takes the Latin
    // reference name and makes Name() draw personal names.
    kind_ = random_() % 4;
    if (kind_ == 3) return ReferenceName(Script::kLatin);
    alphabet_ = &Alphabet();
    return Text(Length());
  }

  std::string Name(const std::string& reference) {
    if (kind_ == 3) {
      if (random_() % 2 == 0) return names_.Next();
      return random_() % 2 == 0 ? cyrillic_.NearMatch() : names_.NearMatch();
    }
    std::string name = Text(Length());
    // One name in four gets a beginning of the reference put before it, from nothing up to the
    // whole; a quarter of the others become a shuffled stretch of at most 12 bytes.
    if (random_() % 4 == 0) {
      name = reference.substr(0, random_() % (reference.size() + 1)) + name;
    } else if (random_() % 4 == 0 && !reference.empty()) {
      // A shuffled stretch of the reference: many shared bytes and pairs.
      name = reference.substr(random_() % reference.size(), 12);
      for (std::size_t i = name.size(); i > 1; --i) {
        std::swap(name[i - 1], name[random_() % i]);
      }
    }
    return name;
  }

  int32_t ScanLimit() {
    static const int32_t kLimits[] = {INT_MIN, 0, 1,  2,   3,   4,   5,
                                      6,       7, 10, 255, 255, 255, INT_MAX};
    return kLimits[random_() % std::size(kLimits)];
  }

  // Gives -1 to 101, so cutoffs below 0 and above 100 come up too. The cast comes before the
  // subtraction so that a drawn 0 turns into -1 in signed arithmetic.
  int32_t Cutoff() { return static_cast<int32_t>(random_() % 103) - 1; }

 private:
  const std::string& Alphabet() {
    static const std::string kSmall[] = {"ab", "abc", "abcAB \xC0\xE0\xA8\xB8",
                                         "aeiou nrstlAEIOU"};
    const auto pick = random_() % 5;
    return pick < 4 ? kSmall[pick] : every_byte_;
  }
  std::size_t Length() {
    // Three in a hundred are 200 to 300 bytes, seven are 0 to 129 and the rest 0 to 29, so empty
    // texts occur on either side.
    const auto kind = random_() % 100;
    if (kind < 3) return 200 + random_() % 101;
    if (kind < 10) return random_() % 130;
    return random_() % 30;
  }
  std::string Text(std::size_t size) {
    std::string text(size, ' ');
    for (char& c : text) c = (*alphabet_)[random_() % alphabet_->size()];
    return text;
  }

  std::mt19937_64 random_;
  NameSource names_;
  NameSource cyrillic_;
  std::string every_byte_;
  // Points into kSmall or at this object's own every_byte_, so a copied PairSource could still
  // point into the one it was copied from.
  const std::string* alphabet_ = &every_byte_;
  unsigned kind_ = 0;
};

// The cutoff scores of a prepared list of `names` (whose literal scores
// are `literals`) at each of `cutoffs`.
void VerifyPrepared(const matching::CutoffScorer& scorer,
                    const std::string& reference,
                    const std::vector<std::string>& names,
                    const std::vector<int32_t>& literals, int32_t limit,
                    std::initializer_list<int32_t> cutoffs) {
  std::vector<const char*> bytes;
  std::vector<std::size_t> lengths;
  for (const std::string& name : names) {
    bytes.push_back(name.data());
    lengths.push_back(name.size());
  }
  std::unique_ptr<matching::PreparedNames> list;
  if (matching::PreparedNames::Make(
          matching::NameList{bytes.data(), lengths.data(), names.size()},
          matching::BulkRun(), &list) != matching::Status::kOk) {
    std::fprintf(stderr, "no prepared list\n");
    std::exit(1);
  }
  // Has room for one batch only: `names` must not hold more than kNamesPerReference entries.
  int32_t scores[kNamesPerReference];
  for (int32_t cutoff : cutoffs) {
    matching::ScoreMany(scorer, *list, cutoff, matching::BulkRun(), scores);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (scores[i] != (literals[i] >= cutoff ? literals[i] : 0)) {
        Disagree("prepared list's cutoff score", scores[i], literals[i],
                 reference, names[i], limit, cutoff);
      }
    }
  }
}

void VerifySome(long pairs, uint64_t seed) {
  PairSource source(seed);
  for (long done = 0; done < pairs; done += kNamesPerReference) {
    const std::string reference = source.Reference();
    const int32_t limit = source.ScanLimit();
    const matching::CutoffScorer scorer(reference, limit);
    // The literal scorer gets trimmed texts while ScoreCutoff gets the raw ones, so agreement also
    // covers the trimming of both sides.
    const std::string trimmed_reference(Trim(reference));
    std::vector<std::string> names;
    std::vector<int32_t> literals;
    for (int i = 0; i < kNamesPerReference; ++i) {
      const std::string name = source.Name(reference);
      const std::string trimmed_name(Trim(name));
      const int32_t literal = testing_support::LiteralSimilarityScore(
          trimmed_reference, trimmed_name, limit);
      const int32_t bound = scorer.Bound(trimmed_name);
      if (bound < literal) {
        Disagree("bound", bound, literal, reference, name, limit, 0);
      }
      // Tests both sides of the threshold: for a literal score of 73, cutoff 73 must give 73 and
      // cutoff 74 must give 0. A random cutoff follows.
      for (int32_t cutoff : {literal, literal + 1, source.Cutoff()}) {
        const int32_t expected = literal >= cutoff ? literal : 0;
        const int32_t got = scorer.ScoreCutoff(name, cutoff);
        if (got != expected) {
          Disagree("cutoff score", got, literal, reference, name, limit,
                   cutoff);
        }
      }
      const int32_t cutoff = source.Cutoff();
      const int32_t once =
          matching::ScoreCutoff(reference, name, limit, cutoff);
      if (once != (literal >= cutoff ? literal : 0)) {
        Disagree("one-call cutoff score", once, literal, reference, name, limit,
                 cutoff);
      }
      names.push_back(name);
      literals.push_back(literal);
    }
    VerifyPrepared(scorer, reference, names, literals, limit,
                   {literals[0], literals[0] + 1, source.Cutoff()});
  }
}

}  // namespace

// Rounds up: 1000 pairs on 4 threads give a share of 1000 / 2 / 4 + 1 = 126, which VerifySome's
// steps of 8 raise to 128, so 1024 pairs are checked over both paths.
void VerifyBoundAgreement(long pairs, unsigned threads) {
  if (threads < 1) threads = 1;
  // Half the pairs on each vector path of the prepared lists.
  const long share = pairs / 2 / threads + 1;
  for (matching::VectorPath path :
       {matching::VectorPath::kSse2, matching::VectorPath::kAvx2}) {
    // Set while no checking thread runs; the join below ends the threads of one path before the
    // next is chosen.
    matching::LimitVectorPath(path);
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) {
      // The step of 64 keeps the seeds of the two paths apart for up to 64 threads.
      running.emplace_back(VerifySome, share,
                           0xB0D0ull + t + 64 * static_cast<unsigned>(path));
    }
    for (std::thread& thread : running) thread.join();
  }
}

}  // namespace namescore::bench
