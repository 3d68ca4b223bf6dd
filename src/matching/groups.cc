// Union-find in the labels themselves: each name points to a name of its
// group with an index no larger, and a group's root is its smallest index,
// so that one pass in index order gives every name its root.

#include "matching/groups.h"

namespace namescore::matching {
namespace {

std::size_t Root(std::size_t* parents, std::size_t i) {
  while (parents[i] != i) {
    parents[i] = parents[parents[i]];
    i = parents[i];
  }
  return i;
}

}  // namespace

bool Groups(std::size_t name_count, const std::size_t* first,
            const std::size_t* second, std::size_t pair_count,
            std::size_t* labels) {
  for (std::size_t i = 0; i < name_count; ++i) labels[i] = i;
  for (std::size_t p = 0; p < pair_count; ++p) {
    if (first[p] >= name_count || second[p] >= name_count) return false;
    const std::size_t a = Root(labels, first[p]);
    const std::size_t b = Root(labels, second[p]);
    if (a < b) {
      labels[b] = a;
    } else {
      labels[a] = b;
    }
  }
  // Every parent's index is below its child's, so it is final first.
  for (std::size_t i = 0; i < name_count; ++i) labels[i] = labels[labels[i]];
  return true;
}

}  // namespace namescore::matching
