/*
 * Keeps the pairs of a search in one store per thread and replays them in block order. During the
 * search Add appends to a thread's PairChunks, with Grow supplying room, and a record for each
 * block notes the thread and the count. Reset has to come before the search and Finish after it;
 * Drain then walks the records and reads each block's pairs from the store of the thread that
 * found them.
 */
#include "matching/found_pairs.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace namescore::matching {

PairChunks::~PairChunks() { delete[] chunks_; }

// Chunk sizes run 64, 128, 256 and so on up to 4096. written_, room_ and filled_ change only after
// both allocations succeed, so a failure loses no pair already added.
bool PairChunks::Grow() {
  if (written_ == chunk_room_) {
    const std::size_t room = chunk_room_ == 0 ? 16 : 2 * chunk_room_;
    auto* grown = new (std::nothrow) Chunk[room];
    if (grown == nullptr) return false;
    for (std::size_t i = 0; i < written_; ++i) {
      grown[i] = std::move(chunks_[i]);
    }
    delete[] chunks_;
    chunks_ = grown;
    chunk_room_ = room;
  }
  const std::size_t size =
      written_ == 0 ? kFirstChunk : std::min(kLargestChunk, 2 * room_);
  chunks_[written_].pairs.reset(new (std::nothrow) Pair[size]);
  if (chunks_[written_].pairs == nullptr) return false;
  chunks_[written_].size = size;
  ++written_;
  room_ = size;
  filled_ = 0;
  return true;
}

std::size_t PairChunks::Read(Pair* out, std::size_t most) {
  std::size_t given = 0;
  while (given < most && read_chunk_ < written_) {
    Chunk& chunk = chunks_[read_chunk_];
    const std::size_t end = read_chunk_ + 1 == written_ ? filled_ : chunk.size;
    const std::size_t count = std::min(most - given, end - read_in_chunk_);
    std::memcpy(out + given, chunk.pairs.get() + read_in_chunk_,
                count * sizeof(Pair));
    given += count;
    read_in_chunk_ += count;
    // A last chunk that is not yet full stays, as Add may still write into it.
    if (read_in_chunk_ < chunk.size) break;
    chunk.pairs.reset();
    ++read_chunk_;
    read_in_chunk_ = 0;
  }
  return given;
}

bool FoundPairs::Reset(std::size_t blocks, unsigned threads) {
  threads_.reset(new (std::nothrow) PairChunks[threads]);
  blocks_.reset(new (std::nothrow) Block[blocks]);
  thread_count_ = threads;
  block_ = 0;
  within_ = 0;
  left_ = 0;
  if (threads_ == nullptr || blocks_ == nullptr) {
    Clear();
    return false;
  }
  // A block that is never recorded counts 0, and Drain steps over it.
  for (std::size_t b = 0; b < blocks; ++b) blocks_[b] = Block{0, 0};
  return true;
}

void FoundPairs::Clear() {
  threads_.reset();
  blocks_.reset();
  thread_count_ = 0;
  block_ = 0;
  within_ = 0;
  left_ = 0;
}

void FoundPairs::Finish() {
  left_ = 0;
  for (std::size_t t = 0; t < thread_count_; ++t) left_ += threads_[t].size();
}

std::size_t FoundPairs::Drain(Pair* out, std::size_t room) {
  std::size_t given = 0;
  // While left_ is above 0 some record from block_ on still has pairs, which keeps block_ in
  // range. With room for 100 and blocks of 70 and 50 pairs, one call copies 70, then 30, and
  // leaves within_ at 30.
  while (given < room && left_ > 0) {
    const Block& block = blocks_[block_];
    if (within_ == block.count) {
      ++block_;
      within_ = 0;
      continue;
    }
    const std::size_t count = threads_[block.thread].Read(
        out + given,
        std::min<std::size_t>(room - given, block.count - within_));
    if (count == 0) break;  // never: the records count what was kept
    given += count;
    within_ += count;
    left_ -= count;
  }
  return given;
}

}  // namespace namescore::matching
