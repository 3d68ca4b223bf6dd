#ifndef NAMESCORE_MATCHING_BLOCKS_H_
#define NAMESCORE_MATCHING_BLOCKS_H_

#include <cstddef>

namespace namescore::matching {

// Names per block of work: small enough that the calling thread asks the
// interrupt many times a second, large enough that a block costs far more
// than taking it.
constexpr std::size_t kNamesPerBlock = 1024;

// How many blocks of `size` cover `count` items.
constexpr std::size_t BlocksOf(std::size_t count, std::size_t size) {
  return count / size + (count % size != 0);
}

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_BLOCKS_H_
