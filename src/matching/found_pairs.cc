#include "matching/found_pairs.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace namescore::matching {

PairChunks::~PairChunks() { delete[] chunks_; }

bool PairChunks::Grow() {
  const std::size_t chunk = size_ / kChunk;
  if (chunk == chunk_room_) {
    const std::size_t room = chunk_room_ == 0 ? 8 : 2 * chunk_room_;
    auto* grown = new (std::nothrow) std::unique_ptr<Pair[]>[room];
    if (grown == nullptr) return false;
    for (std::size_t i = 0; i < chunk_room_; ++i) {
      grown[i] = std::move(chunks_[i]);
    }
    delete[] chunks_;
    chunks_ = grown;
    chunk_room_ = room;
  }
  chunks_[chunk].reset(new (std::nothrow) Pair[kChunk]);
  return chunks_[chunk] != nullptr;
}

const Pair* PairChunks::Stretch(std::size_t position, std::size_t most,
                                std::size_t* count) const {
  const std::size_t in_chunk = kChunk - position % kChunk;
  *count = std::min({most, in_chunk, size_ - position});
  return chunks_[position / kChunk].get() + position % kChunk;
}

void PairChunks::FreeBefore(std::size_t position) {
  for (std::size_t chunk = position / kChunk; chunk-- > 0;) {
    if (chunks_[chunk] == nullptr) break;
    chunks_[chunk].reset();
  }
}

bool FoundPairs::Reset(std::size_t blocks, unsigned threads) {
  threads_.reset(new (std::nothrow) PairChunks[threads]);
  read_.reset(new (std::nothrow) std::size_t[threads]());
  blocks_.reset(new (std::nothrow) Block[blocks]);
  thread_count_ = threads;
  block_ = 0;
  within_ = 0;
  left_ = 0;
  if (threads_ == nullptr || read_ == nullptr || blocks_ == nullptr) {
    Clear();
    return false;
  }
  for (std::size_t b = 0; b < blocks; ++b) blocks_[b] = Block{0, 0};
  return true;
}

void FoundPairs::Clear() {
  threads_.reset();
  read_.reset();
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
  while (given < room && left_ > 0) {
    const Block& block = blocks_[block_];
    if (within_ == block.count) {
      ++block_;
      within_ = 0;
      continue;
    }
    PairChunks& chunks = threads_[block.thread];
    std::size_t& read = read_[block.thread];
    std::size_t count;
    const Pair* stretch = chunks.Stretch(
        read, std::min(room - given, block.count - within_), &count);
    std::memcpy(out + given, stretch, count * sizeof(Pair));
    given += count;
    within_ += count;
    read += count;
    left_ -= count;
    chunks.FreeBefore(read);
  }
  return given;
}

}  // namespace namescore::matching
