#ifndef NAMESCORE_MATCHING_PAIR_SEARCH_H_
#define NAMESCORE_MATCHING_PAIR_SEARCH_H_

// The pairs whose score reaches a cutoff, without a matrix: of a query list
// against a name list, and within one list. The search runs in blocks of
// pairs over `run.threads` threads, each keeping what it finds in chunks of
// its own, so that memory grows with the pairs found, never with the
// product of the lists; the pairs come out the same for every thread count.

#include <cstddef>
#include <cstdint>

#include "matching/bulk.h"
#include "matching/found_pairs.h"
#include "matching/name_list.h"
#include "matching/prepared_names.h"

namespace namescore::matching {

// The fewest pairs a block of a search holds, so that taking a block costs
// little beside it; only the time depends on it, never a result.
constexpr std::size_t kLeastPairsPerBlock = std::size_t{1} << 16;

// Every pair (q, n) with ScoreCutoff(queries[q], names[n], scan_limit) at
// least `cutoff` (below 1 counts as 1: no pair of score 0), in the order of
// q, then n, into *found. On an error *found holds no pair.
Status PairsAbove(const NameList& queries, const NameList& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found,
                  std::size_t least_pairs_per_block = kLeastPairsPerBlock);

// Every pair (i, j) with i < j whose score with names[i] as the reference
// reaches `cutoff` (as PairsAbove), each unordered pair scored once, in the
// order of i, then j.
Status Duplicates(const NameList& names, int32_t scan_limit, int32_t cutoff,
                  const BulkRun& run, FoundPairs* found,
                  std::size_t least_pairs_per_block = kLeastPairsPerBlock);

// The same searches on a prepared list (in place of either list of
// PairsAbove, or of the list of Duplicates): the same pairs, the list's
// order its indices, most names passed over by their class bound
// (summary_filter.h).
Status PairsAbove(const NameList& queries, const PreparedNames& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found,
                  std::size_t least_pairs_per_block = kLeastPairsPerBlock);
Status PairsAbove(const PreparedNames& queries, const NameList& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found,
                  std::size_t least_pairs_per_block = kLeastPairsPerBlock);
Status PairsAbove(const PreparedNames& queries, const PreparedNames& names,
                  int32_t scan_limit, int32_t cutoff, const BulkRun& run,
                  FoundPairs* found,
                  std::size_t least_pairs_per_block = kLeastPairsPerBlock);
Status Duplicates(const PreparedNames& names, int32_t scan_limit,
                  int32_t cutoff, const BulkRun& run, FoundPairs* found,
                  std::size_t least_pairs_per_block = kLeastPairsPerBlock);

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_PAIR_SEARCH_H_
