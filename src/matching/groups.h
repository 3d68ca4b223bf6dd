#ifndef NAMESCORE_MATCHING_GROUPS_H_
#define NAMESCORE_MATCHING_GROUPS_H_

// The groups of names that pairs link, directly or through other names
// (the connected components of the pairs as the edges of a graph).

#include <cstddef>

namespace namescore::matching {

// labels[i] = the smallest index of the group of name i, for every i below
// `name_count`: names linked by the pairs (first[p], second[p]) share a
// label, and a name of no pair is its own. In any order of the pairs;
// allocates nothing. False, with `labels` holding nothing to rely on, when
// an index is not below `name_count`.
bool Groups(std::size_t name_count, const std::size_t* first,
            const std::size_t* second, std::size_t pair_count,
            std::size_t* labels);

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_GROUPS_H_
