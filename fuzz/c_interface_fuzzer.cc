// The C interface scores the trimmed texts: namescore_score, a scorer's
// single and many scores all equal SimilarityScore on them, and the literal
// step-by-step scorer for the first name, for any texts and scan limits.
//
// Input: as ParseScoreInput reads it, with bytes that are trimmed among
// those to map onto; the first text is the reference, the second holds up
// to two names, each a length byte and its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "namescore/namescore.h"
#include "score_input.h"
#include "similarity/similarity.h"
#include "similarity/trim.h"
#include "support/literal_similarity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namescore::fuzzing::Check;
  using namescore::fuzzing::Shown;
  static constexpr char kBytes[] = {'a',    'A',    'b',  ' ',    '\t',
                                    '\xC0', '\xE0', '\0', '\x1F', '!'};
  const namescore::fuzzing::ScoreInput input =
      namescore::fuzzing::ParseScoreInput(
          data, size, std::string_view(kBytes, sizeof(kBytes)));
  const std::string& reference = input.first;
  const int32_t scan_limit = input.scan_limit;
  std::vector<std::string> names;
  for (std::size_t next = 0; next < input.second.size() && names.size() < 2;) {
    const std::size_t length = static_cast<unsigned char>(input.second[next++]);
    names.push_back(input.second.substr(next, length));
    next += length;
  }

  namescore_scorer* scorer =
      namescore_scorer_new(reference.data(), reference.size(), scan_limit);
  Check(scorer != nullptr, "a scorer is made");
  std::vector<const char*> pointers;
  std::vector<size_t> lengths;
  for (const std::string& name : names) {
    pointers.push_back(name.data());
    lengths.push_back(name.size());
  }
  std::vector<int32_t> many(names.size());
  namescore_scorer_score_many(scorer, pointers.data(), lengths.data(),
                              names.size(), many.data());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string trimmed_reference(namescore::Trim(reference));
    const std::string trimmed_name(namescore::Trim(name));
    const int32_t expected =
        i == 0 ? namescore::testing_support::LiteralSimilarityScore(
                     trimmed_reference, trimmed_name, scan_limit)
               : namescore::SimilarityScore(trimmed_reference, trimmed_name,
                                            scan_limit);
    const int32_t once = namescore_score(reference.data(), reference.size(),
                                         name.data(), name.size(), scan_limit);
    const int32_t single =
        namescore_scorer_score(scorer, name.data(), name.size());
    auto detail = [&] {
      return Shown(reference) + " / " + Shown(name) + " / " +
             std::to_string(scan_limit) + ": " + std::to_string(once) + ", " +
             std::to_string(single) + ", " + std::to_string(many[i]) +
             ", expected " + std::to_string(expected);
    };
    Check(once == expected, "namescore_score scores the trimmed texts", detail);
    Check(single == expected, "a scorer scores as namescore_score", detail);
    Check(many[i] == expected, "score_many scores as namescore_score", detail);
  }
  namescore_scorer_free(scorer);
  return 0;
}
