#ifndef NAMESCORE_MATCHING_FOUND_PAIRS_H_
#define NAMESCORE_MATCHING_FOUND_PAIRS_H_

// The pairs that a pair search found, held where its threads wrote them and
// handed out in the order of the search's blocks, a stretch at a time: the
// memory grows with the pairs found, and each stretch handed out is freed.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace namescore::matching {

// One pair of a pair search: the indexes of its two names and its score.
// The layout of namescore_pair.
struct Pair {
  std::size_t query;
  std::size_t name;
  int32_t score;
};

// The pairs one thread found, in the order found, in chunks that double
// from a small first one up to a fixed size, so that the room never
// exceeds twice the pairs by much; read once, front to back, each chunk
// freed once it has been read.
class PairChunks {
 public:
  PairChunks() = default;
  PairChunks(const PairChunks&) = delete;
  PairChunks& operator=(const PairChunks&) = delete;
  ~PairChunks();

  // Appends `pair`; false when the memory for it cannot be had.
  bool Add(const Pair& pair) {
    if (filled_ == room_ && !Grow()) return false;
    chunks_[written_ - 1].pairs[filled_++] = pair;
    ++size_;
    return true;
  }

  std::size_t size() const { return size_; }

  // Copies the next min(most, pairs not yet read) pairs to `out`, frees
  // the chunks read to their end, and returns how many.
  std::size_t Read(Pair* out, std::size_t most);

 private:
  static constexpr std::size_t kFirstChunk = 64;
  static constexpr std::size_t kLargestChunk = 4096;
  struct Chunk {
    std::unique_ptr<Pair[]> pairs;
    std::size_t size;
  };
  bool Grow();

  Chunk* chunks_ = nullptr;
  std::size_t chunk_room_ = 0;
  std::size_t written_ = 0;  // chunks begun
  std::size_t room_ = 0;     // of the last chunk begun
  std::size_t filled_ = 0;   // of the last chunk begun
  std::size_t size_ = 0;
  std::size_t read_chunk_ = 0;
  std::size_t read_in_chunk_ = 0;
};

// The pairs of a search: for each block of the search, which thread found
// its pairs and how many. The blocks that one thread searched come in
// increasing order, so each thread's pairs are handed out front to back.
// Eight bytes a block.
class FoundPairs {
 public:
  FoundPairs() = default;
  FoundPairs(const FoundPairs&) = delete;
  FoundPairs& operator=(const FoundPairs&) = delete;

  // Room for a search of `blocks` blocks on `threads` threads, holding no
  // pair; false when the memory cannot be had.
  bool Reset(std::size_t blocks, unsigned threads);

  // Frees every pair: holds none; allocates nothing.
  void Clear();

  // For the search: thread `thread`'s store, and the record of a block
  // (of fewer than 2^32 pairs).
  PairChunks& Of(unsigned thread) { return threads_[thread]; }
  void Searched(std::size_t block, unsigned thread, std::size_t count) {
    blocks_[block] = Block{thread, static_cast<uint32_t>(count)};
  }

  // After the search: every pair found is yet to be handed out.
  void Finish();

  // How many pairs are yet to be handed out.
  std::size_t left() const { return left_; }

  // Copies the next min(room, left()) pairs in order to `out`, frees what
  // they took, and returns how many.
  std::size_t Drain(Pair* out, std::size_t room);

 private:
  struct Block {
    uint32_t thread;
    uint32_t count;
  };

  std::unique_ptr<PairChunks[]> threads_;
  std::unique_ptr<Block[]> blocks_;
  std::size_t thread_count_ = 0;
  std::size_t block_ = 0;   // the block being handed out
  std::size_t within_ = 0;  // how many of its pairs have been
  std::size_t left_ = 0;
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_FOUND_PAIRS_H_
