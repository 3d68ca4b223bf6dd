// The prepared name list against the literal step-by-step scorer: for a
// reference and a few names, the scores of a prepared list at every cutoff
// are the literal scores thresholded and its best matches those of the
// literal scores, on every vector path.
//
// Input: as ParseScoreInput reads it, the first text the reference, the
// second the names, one after the other with a line feed between two; with
// a few letters to map onto, so that names share much with the reference.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "matching/bulk.h"
#include "matching/class_bounds.h"
#include "matching/prepared_names.h"
#include "score_input.h"
#include "similarity/trim.h"
#include "support/literal_similarity.h"

namespace {

using namescore::matching::VectorPath;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

void CheckList(const std::string& reference,
               const std::vector<std::string>& names, int32_t scan_limit) {
  using namescore::fuzzing::Check;
  using namescore::fuzzing::Shown;
  namespace matching = namescore::matching;
  std::vector<const char*> bytes;
  std::vector<std::size_t> lengths;
  std::vector<int32_t> literal;
  for (const std::string& name : names) {
    bytes.push_back(name.data());
    lengths.push_back(name.size());
    literal.push_back(namescore::testing_support::LiteralSimilarityScore(
        std::string(namescore::Trim(reference)),
        std::string(namescore::Trim(name)), scan_limit));
  }
  std::unique_ptr<matching::PreparedNames> list;
  Check(matching::PreparedNames::Make(
            matching::NameList{bytes.data(), lengths.data(), names.size()},
            matching::BulkRun(), &list) == matching::Status::kOk,
        "a list is made", [] { return std::string(); });
  const matching::CutoffScorer scorer(reference, scan_limit);
  std::vector<int32_t> cutoffs = {INT_MIN, 0, 1, 60, 80, 100, 101};
  for (int32_t score : literal) {
    cutoffs.push_back(score);
    cutoffs.push_back(score + 1);
  }
  for (VectorPath path : {VectorPath::kSse2, VectorPath::kAvx2}) {
    matching::LimitVectorPath(path);
    for (int32_t cutoff : cutoffs) {
      std::vector<int32_t> scores(names.size());
      matching::ScoreMany(scorer, *list, cutoff, matching::BulkRun(),
                          scores.data());
      std::vector<matching::Match> expected;
      for (std::size_t i = 0; i < names.size(); ++i) {
        const int32_t want = literal[i] >= cutoff ? literal[i] : 0;
        auto detail = [&] {
          return Shown(reference) + " / " + Shown(names[i]) + " / " +
                 std::to_string(scan_limit) + " cutoff " +
                 std::to_string(cutoff) + ": " + std::to_string(scores[i]) +
                 ", literally " + std::to_string(literal[i]);
        };
        Check(scores[i] == want,
              "a prepared list's score is the thresholded score", detail);
        if (cutoff <= 100 && literal[i] >= cutoff) {
          expected.push_back(matching::Match{i, literal[i]});
        }
      }
      std::stable_sort(expected.begin(), expected.end(),
                       [](const matching::Match& a, const matching::Match& b) {
                         return a.score > b.score;
                       });
      if (expected.size() > 2) expected.resize(2);
      matching::Match best[2];
      std::size_t found = 0;
      matching::Extract(scorer, *list, cutoff, 2, matching::BulkRun(),
                        matching::WriterInto(best), &found);
      bool same = found == expected.size();
      for (std::size_t m = 0; same && m < found; ++m) {
        same = best[m].index == expected[m].index &&
               best[m].score == expected[m].score;
      }
      Check(same, "a prepared list's best two are the literal best two", [&] {
        return Shown(reference) + " / " + std::to_string(scan_limit) +
               " cutoff " + std::to_string(cutoff);
      });
    }
  }
  matching::LimitVectorPath(VectorPath::kAvx2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr char kLetters[] = {'a', 'b',    'A',    'c',
                                      ' ', '\xC0', '\xE0', '\n'};
  const namescore::fuzzing::ScoreInput input =
      namescore::fuzzing::ParseScoreInput(
          data, size, std::string_view(kLetters, sizeof(kLetters)));
  CheckList(input.first, Lines(input.second), input.scan_limit);
  return 0;
}
