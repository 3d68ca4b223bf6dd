#ifndef NAMESCORE_SIMILARITY_PASSES_H_
#define NAMESCORE_SIMILARITY_PASSES_H_

// The passes of the score over working texts (Texts), from chunks of five
// bytes down to single bytes. What keeps them fast: with a pair filter
// (pair_filter.h) a pass tries only the scan positions it lets through;
// without one, a pass without a match tells which shorter passes cannot
// match either, so those are skipped (Pass, FirstMatch); and the last pass
// only counts bytes, since a single byte matches wherever it stands
// (FinalPass). ScoreOfTexts holds the steps of a score around the passes,
// for the one-call score and for a Scorer alike.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "similarity/bit_set.h"
#include "similarity/folded_bytes.h"
#include "similarity/pair_filter.h"
#include "similarity/similarity.h"
#include "similarity/texts.h"

namespace namescore::scoring {

// Each pass is called from one place, as one step of TotalWeight, and
// TotalWeight from one place where the texts are made: inlined there, the
// texts stay a local object of one function, whose fields the compiler
// keeps in registers across the passes.
#define NAMESCORE_ONCE inline __attribute__((always_inline))

// The sweep of a pass up to its first match, without the pair filter (see
// Pass): the position in the searched text of the first match, with its
// scan position in `pos`; or -1 when there is none, with the chunk length
// of the next pass in `next`.
template <int kChunk, typename Word, int kWords>
NAMESCORE_ONCE int FirstMatch(const Texts<Word, kWords>& texts, int32_t window,
                              int& pos, int32_t& next) {
  using Set = BitSet<Word, kWords>;
  Set ends[kChunk] = {};
  // Whether the sweep saw chunks of the next two lengths and single bytes,
  // each folded into one word so that wide sets keep to the registers.
  Word seen_next = 0;
  Word seen_after_next = 0;
  Word seen_any = 0;
  pos = -1;
  for (int i = 0; i < window; ++i) {
    const Set here = texts.PositionsOf(i);
#pragma GCC unroll 5
    for (int l = kChunk - 1; l >= 1; --l) ends[l] = here & ends[l - 1].Up();
    ends[0] = here;
    seen_next |= ends[kChunk - 2].AnyWord();
    if constexpr (kChunk > 3) seen_after_next |= ends[kChunk - 3].AnyWord();
    if constexpr (kChunk > 2) seen_any |= here.AnyWord();
    if (!ends[kChunk - 1].Empty()) {
      pos = i - (kChunk - 1);
      break;
    }
  }
  if (pos < 0) {
    if (seen_next != 0) {
      next = kChunk - 1;
    } else if constexpr (kChunk > 3) {
      next = seen_after_next != 0 ? kChunk - 2 : seen_any == 0 ? 0 : kChunk - 3;
    } else {
      next = kChunk > 2 && seen_any != 0 ? 1 : 0;
    }
    return -1;
  }
  return ends[kChunk - 1].Lowest() - (kChunk - 1) - texts.offset();
}

// One pass with chunks of kChunk bytes, from scan position 1 on. Returns
// the chunk length of the next pass.
//
// While the pair filter holds, only the positions it lets through are
// tried, in order; a pass without a match leaves the texts, and so the
// filter, as they were, and a removal at either end of the searched text
// keeps it.
//
// Otherwise, up to the first match every chunk length is looked at in one
// sweep over the scanned text: ends[l] is where, in the searched text, the
// chunk of l + 1 bytes that ends at the current scan position ends too. A
// pass without any match changes nothing, so a shorter pass can only match
// if this sweep saw chunks of its length: passes that the sweep shows
// cannot match are skipped (it keeps count of the next two lengths and of
// single bytes, which is cheaper than keeping all of them).
//
// kWithPairFilter says whether the texts can come with a pair filter at
// all (the one-call score's and a Scorer's with the reference scanned do);
// without, the filter's steps are left out of the code.
template <bool kWithPairFilter, int kChunk, typename Word, int kWords>
NAMESCORE_ONCE int32_t Pass(Texts<Word, kWords>& texts, PairFilter& pairs,
                            int32_t& window, int32_t& total_weight) {
  using Set = BitSet<Word, kWords>;
  auto filtered = [&] { return kWithPairFilter && pairs.holds; };
  int pos = 0;
  int found = -1;
  // The first match from scan position `pos` on, as the filter lets
  // through: true if there is one, with `pos` and `found` set.
  auto next_candidate = [&] {
    for (uint64_t candidates = pairs.StartsOf<kChunk>(window) >> pos << pos;
         candidates != 0; candidates &= candidates - 1) {
      const int at = __builtin_ctzll(candidates);
      const Set starts = texts.template Find<kChunk>(at);
      if (!starts.Empty()) {
        pos = at;
        found = starts.Lowest() - texts.offset();
        return true;
      }
    }
    return false;
  };
  if (filtered()) {
    if (!next_candidate()) return kChunk - 1;
  } else {
    int32_t next = 0;
    found = FirstMatch<kChunk>(texts, window, pos, next);
    if (found < 0) return next;
  }
  for (;;) {
    if (filtered()) {
      pairs.Removed(pos, found, kChunk, texts.searched_length());
    }
    texts.Remove(pos, found, kChunk);
    total_weight += kChunk * kChunk;
    window = MinInt(window, texts.scanned_length());
    if (window < kChunk) return window;
    if (filtered()) {
      if (!next_candidate()) return kChunk - 1;
      continue;
    }
    found = -1;
    for (; pos <= window - kChunk; ++pos) {
      const Set starts = texts.template Find<kChunk>(pos);
      if (!starts.Empty()) {
        found = starts.Lowest() - texts.offset();
        break;
      }
    }
    if (found < 0) return kChunk - 1;
  }
}

// The pass with single bytes, the last one. A byte matches while the
// searched text still holds one like it, wherever it stands, and each match
// only moves the next byte to the same scan position: so the pass counts
// bytes, and the scan position is the number of bytes that did not match.
// Returns the number of matches.
template <typename Word, int kWords>
NAMESCORE_ONCE int32_t FinalPass(Texts<Word, kWords>& texts, int32_t window) {
  const unsigned char* const slots = texts.Scanned();
  const int length = texts.scanned_length();
  int unmatched = 0;
  if (window >= length) {
    // Every byte is looked at: the usual case, with one end to test.
    for (int i = 0; i < length; ++i) unmatched += !texts.TakeAny(slots[i]);
    return length - unmatched;
  }
  // With a narrower window the scan stops at the window'th miss. Bytes
  // behind that point are still taken, which cannot change what the bytes
  // before them found, and the loop has only one end to foresee.
  int matched = 0;
  for (int i = 0; i < length; ++i) {
    const int32_t scanned = unmatched < window;
    const int32_t found = texts.TakeAny(slots[i]);
    matched += scanned & found;
    unmatched += 1 - found;
  }
  return matched;
}

// The passes of the score on `texts`: the total weight of their matches.
template <bool kWithPairFilter, typename Word, int kWords>
NAMESCORE_ONCE int32_t TotalWeight(Texts<Word, kWords>& texts,
                                   int32_t scan_limit) {
  int32_t total_weight = 0;
  int32_t window = MinInt(scan_limit, texts.scanned_length());
  int32_t chunk_length = MinInt(kMaxChunkLength, window);
  PairFilter pairs = texts.pair_filter();
  // Every pass hands on a shorter chunk length, so the passes follow in
  // one descending line.
  if (chunk_length == 5) {
    chunk_length = Pass<kWithPairFilter, 5>(texts, pairs, window, total_weight);
  }
  if (chunk_length == 4) {
    chunk_length = Pass<kWithPairFilter, 4>(texts, pairs, window, total_weight);
  }
  if (chunk_length == 3) {
    chunk_length = Pass<kWithPairFilter, 3>(texts, pairs, window, total_weight);
  }
  if (chunk_length == 2) {
    chunk_length = Pass<kWithPairFilter, 2>(texts, pairs, window, total_weight);
  }
  if (chunk_length == 1) total_weight += FinalPass(texts, window);
  return total_weight;
}

// Calls `score` with the word type and count of the sets for a searched
// text of `searched_length` bytes, as score(Word{}, words) where words is
// std::integral_constant<int, kWords>.
template <typename Score>
int32_t WithSetsFor(int searched_length, Score score) {
  if (searched_length <= 32) {
    return score(uint32_t{}, std::integral_constant<int, 1>());
  }
  if (searched_length <= 64) {
    return score(uint64_t{}, std::integral_constant<int, 1>());
  }
  if (searched_length <= 128) {
    return score(uint64_t{}, std::integral_constant<int, 2>());
  }
  return score(uint64_t{}, std::integral_constant<int, 4>());
}

// The score of a scanned and a searched text, the roles decided and the
// scan limit at least 1, of which `scanned_length` and `searched_length`
// bytes count: the common beginning taken in whole chunks, then the passes
// over the working texts that make_texts(word, words, taken) makes of both
// texts from byte `taken` on, with the sets that WithSetsFor chooses;
// kWithPairFilter as for Pass.
template <bool kWithPairFilter, typename MakeTexts>
NAMESCORE_ONCE int32_t ScoreOfTexts(std::string_view scanned,
                                    int scanned_length,
                                    std::string_view searched,
                                    int searched_length, int32_t scan_limit,
                                    MakeTexts make_texts) {
  const int32_t base_length = searched_length;
  if (base_length == 0) return 0;
  const int taken = CommonChunkBytes(scanned, scanned_length, searched,
                                     searched_length, scan_limit);
  int32_t total_weight = taken * kMaxChunkLength;
  if (taken < base_length) {
    total_weight +=
        WithSetsFor(base_length - taken, [=](auto word, auto words) {
          // Captured by value: what the texts are made of stays one load
          // away, as in a lambda of the caller's own.
          auto texts = make_texts(word, words, taken);
          return TotalWeight<kWithPairFilter>(texts, scan_limit);
        });
  }
  return RoundedScore(total_weight, base_length);
}

#undef NAMESCORE_ONCE

}  // namespace namescore::scoring

#endif  // NAMESCORE_SIMILARITY_PASSES_H_
