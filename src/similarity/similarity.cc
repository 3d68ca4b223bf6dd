#include "similarity/similarity.h"

#include <string>

#include "similarity/folded_bytes.h"
#include "similarity/passes.h"
#include "similarity/texts.h"

// The one-call score: both texts are worked out from scratch (a Scorer
// keeps the first one's part for many calls). The steps: the roles by the
// lengths before the cut, the common beginning in whole chunks, then the
// passes over both texts held as sets and slots (passes.h, texts.h).

namespace namescore {

using scoring::CutLength;
using scoring::ScoreOfTexts;
using scoring::Texts;

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  }
  return folded;
}

int32_t SimilarityScore(std::string_view first, std::string_view second,
                        int32_t scan_limit) {
  if (scan_limit < 1) return 0;
  const bool first_is_scanned = first.size() >= second.size();
  const std::string_view scanned = first_is_scanned ? first : second;
  const std::string_view searched = first_is_scanned ? second : first;
  const int scanned_length = CutLength(scanned);
  const int searched_length = CutLength(searched);
  return ScoreOfTexts</*kWithPairFilter=*/true>(
      scanned, scanned_length, searched, searched_length, scan_limit,
      [&](auto word, auto words, int taken) {
        return Texts<decltype(word), decltype(words)::value>(
            scanned.substr(static_cast<std::size_t>(taken)),
            scanned_length - taken,
            searched.substr(static_cast<std::size_t>(taken)),
            searched_length - taken);
      });
}

}  // namespace namescore
