#include "matching/cutoff_scorer.h"

#include <cstring>

#include "matching/score_bound.h"
#include "similarity/folded_bytes.h"
#include "similarity/similarity.h"
#include "similarity/trim.h"

namespace namescore::matching {

using scoring::CutLength;

CutoffScorer::CutoffScorer(std::string_view reference, int32_t scan_limit)
    : scorer_(Trim(reference), scan_limit),
      reference_length_(Trim(reference).size()),
      reference_cut_length_(CutLength(Trim(reference))),
      scan_limit_(scan_limit) {
  const std::string_view trimmed = Trim(reference);
  for (int i = 0; i < reference_cut_length_; ++i) {
    const unsigned char byte = scoring::FoldedAt(trimmed, i);
    if (slot_of_[byte] == 0) {
      slot_of_[byte] = static_cast<unsigned char>(++slots_);
    }
    ++count_of_slot_[slot_of_[byte]];
  }
  for (int byte = 0; byte < 256; ++byte) {
    slot_of_[byte] = slot_of_[FoldByte(static_cast<unsigned char>(byte))];
  }
}

int32_t CutoffScorer::Score(std::string_view name) const {
  return scorer_.Score(Trim(name));
}

int32_t CutoffScorer::ScoreCutoff(std::string_view name, int32_t cutoff) const {
  if (cutoff > 100) return 0;
  if (cutoff <= 0) return Score(name);
  return ScoreTrimmedAtLeast(Trim(name), cutoff);
}

int CutoffScorer::SharedCount(const char* name, int length) const {
  unsigned char left[256];
  if (slots_ < kSmallSlots) {
    std::memcpy(left, count_of_slot_, kSmallSlots);
  } else {
    std::memcpy(left, count_of_slot_, sizeof(left));
  }
  int shared = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char slot = slot_of_[static_cast<unsigned char>(name[i])];
    const unsigned char taken = left[slot] != 0;
    shared += taken;
    left[slot] = static_cast<unsigned char>(left[slot] - taken);
  }
  return shared;
}

int32_t CutoffScorer::Bound(std::string_view trimmed_name) const {
  const int name_length = CutLength(trimmed_name);
  const bool name_scanned = trimmed_name.size() > reference_length_;
  const int scanned_length = name_scanned ? name_length : reference_cut_length_;
  const int searched_length =
      name_scanned ? reference_cut_length_ : name_length;
  if (LongestChunk(scan_limit_, scanned_length, searched_length) < 1) {
    return 0;
  }
  return ScoreBound(SharedCount(trimmed_name.data(), name_length), scan_limit_,
                    scanned_length, searched_length);
}

int32_t ScoreCutoff(std::string_view a, std::string_view b, int32_t scan_limit,
                    int32_t cutoff) {
  if (cutoff > 100) return 0;
  a = Trim(a);
  b = Trim(b);
  if (cutoff <= 0) return SimilarityScore(a, b, scan_limit);
  const bool a_scanned = a.size() >= b.size();
  const int a_length = CutLength(a);
  const int b_length = CutLength(b);
  const int scanned_length = a_scanned ? a_length : b_length;
  const int searched_length = a_scanned ? b_length : a_length;
  if (LongestChunk(scan_limit, scanned_length, searched_length) < 1) return 0;
  unsigned char left[256] = {};
  for (int i = 0; i < a_length; ++i) ++left[scoring::FoldedAt(a, i)];
  int shared = 0;
  for (int i = 0; i < b_length; ++i) {
    unsigned char& count = left[scoring::FoldedAt(b, i)];
    const unsigned char taken = count != 0;
    shared += taken;
    count = static_cast<unsigned char>(count - taken);
  }
  if (ScoreBound(shared, scan_limit, scanned_length, searched_length) <
      cutoff) {
    return 0;
  }
  const int32_t score = SimilarityScore(a, b, scan_limit);
  return score >= cutoff ? score : 0;
}

}  // namespace namescore::matching
