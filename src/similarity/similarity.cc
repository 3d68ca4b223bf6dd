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

using scoring::CommonChunkBytes;
using scoring::CutLength;
using scoring::RoundedScore;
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
  const bool first_is_scanned = first.size() >= second.size();
  std::string_view scanned = first_is_scanned ? first : second;
  std::string_view searched = first_is_scanned ? second : first;
  int scanned_length = CutLength(scanned);
  int searched_length = CutLength(searched);

  const int32_t base_length = searched_length;
  if (base_length == 0 || scan_limit < 1) return 0;

  const int taken = CommonChunkBytes(scanned, scanned_length, searched,
                                     searched_length, scan_limit);
  int32_t total_weight = taken * scoring::kMaxChunkLength;
  if (taken == searched_length) return RoundedScore(total_weight, base_length);
  scanned.remove_prefix(static_cast<std::size_t>(taken));
  searched.remove_prefix(static_cast<std::size_t>(taken));
  scanned_length -= taken;
  searched_length -= taken;

  total_weight +=
      scoring::WithSetsFor(searched_length, [&](auto word, auto words) {
        Texts<decltype(word), decltype(words)::value> texts(
            scanned, scanned_length, searched, searched_length);
        return scoring::TotalWeight(texts, scan_limit);
      });
  return RoundedScore(total_weight, base_length);
}

}  // namespace namescore
