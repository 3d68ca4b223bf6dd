/*
 * Builds a prepared list in three steps. The calling thread first sums the lengths, which settles
 * the total size and the width of the offsets, then allocates every array and fills the offsets.
 * Only then do the blocks run: each copies its own names to the places the offsets give and works
 * out their cut lengths and summaries. The caller's pointer is set as the last step, once every
 * block has succeeded.
 */
#include "matching/prepared_names.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "matching/blocks.h"
#include "similarity/folded_bytes.h"

namespace namescore::matching {
namespace {

// The array is left uninitialised, so each entry must be written before it is read. A count of 0
// still gives a non-null pointer, so null means failure alone.
template <typename T>
std::unique_ptr<T[]> Allocate(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

}  // namespace

Status PreparedNames::Make(const NameList& names, const BulkRun& run,
                           std::unique_ptr<PreparedNames>* made) {
  std::unique_ptr<PreparedNames> list(new (std::nothrow) PreparedNames);
  if (list == nullptr) return Status::kMemory;
  const std::size_t count = names.count;
  // Where each name goes, and whether every group fits 32-bit offsets.
  std::size_t total = 0;
  bool wide = false;
  for (std::size_t i = 0; i < count; ++i) {
    // At the first name of each group, its lengths are summed ahead; one group too large for 32
    // bits makes the whole list wide.
    if (i % kGroup == 0) {
      const std::size_t group_begin = total;
      std::size_t group_end = total;
      for (std::size_t j = i; j < std::min(count, i + kGroup); ++j) {
        group_end += names.lengths[j];
      }
      wide |= group_end - group_begin > std::numeric_limits<uint32_t>::max();
    }
    total += names.lengths[i];
  }
  list->count_ = count;
  list->byte_count_ = total;
  list->bytes_ = Allocate<char>(total);
  list->cut_lengths_ = Allocate<uint8_t>(count);
  list->once_ = Allocate<uint64_t>(count);
  list->twice_ = Allocate<uint64_t>(count);
  list->thrice_ = Allocate<uint64_t>(count);
  if (wide) {
    list->wide_starts_ = Allocate<uint64_t>(count + 1);
  } else {
    list->group_starts_ = Allocate<uint64_t>(count / kGroup + 1);
    list->starts_ = Allocate<uint32_t>(count + 1);
  }
  if (list->bytes_ == nullptr || list->cut_lengths_ == nullptr ||
      list->once_ == nullptr || list->twice_ == nullptr ||
      list->thrice_ == nullptr ||
      (wide ? list->wide_starts_ == nullptr
            : list->group_starts_ == nullptr || list->starts_ == nullptr)) {
    return Status::kMemory;
  }
  std::size_t at = 0;
  // Runs to count inclusive, since the end of name i is Start(i + 1): lengths 3, 0, 5 give 0, 3,
  // 3, 8.
  for (std::size_t i = 0; i <= count; ++i) {
    if (wide) {
      list->wide_starts_[i] = at;
    } else {
      // The group's start must be stored before the offset below subtracts it.
      if (i % kGroup == 0) list->group_starts_[i / kGroup] = at;
      list->starts_[i] =
          static_cast<uint32_t>(at - list->group_starts_[i / kGroup]);
    }
    if (i < count) at += names.lengths[i];
  }

  PreparedNames& out = *list;
  // Blocks write disjoint ranges and only read the offsets, so they need no lock.
  auto work = [&](unsigned, std::size_t block) {
    const std::size_t end = std::min(count, (block + 1) * kNamesPerBlock);
    for (std::size_t i = block * kNamesPerBlock; i < end; ++i) {
      const std::string_view name = names[i];
      // An empty name may come with a null pointer, which memcpy must not be given even for 0
      // bytes.
      if (!name.empty()) {
        std::memcpy(out.bytes_.get() + out.Start(i), name.data(), name.size());
      }
      const std::string_view trimmed = Trim(name);
      const int length = scoring::CutLength(trimmed);
      const ClassSummary summary = SummaryOf(trimmed.data(), length);
      out.cut_lengths_[i] = static_cast<uint8_t>(length);
      out.once_[i] = summary.once;
      out.twice_[i] = summary.twice;
      out.thrice_[i] = summary.thrice;
    }
  };
  const std::size_t blocks = BlocksOf(count, kNamesPerBlock);
  const Status status =
      RunBlocks(blocks, ThreadCount(run.threads, blocks), Schedule::kShared,
                run.interrupt, *run.starter, work);
  // The unfinished list is freed here by its owner.
  if (status != Status::kOk) return status;
  *made = std::move(list);
  return Status::kOk;
}

std::size_t PreparedNames::MemoryBytes() const {
  std::size_t bytes = sizeof(*this) + byte_count_ +
                      count_ * (sizeof(uint8_t) + 3 * sizeof(uint64_t));
  if (wide_starts_ != nullptr) return bytes + (count_ + 1) * sizeof(uint64_t);
  return bytes + (count_ / kGroup + 1) * sizeof(uint64_t) +
         (count_ + 1) * sizeof(uint32_t);
}

}  // namespace namescore::matching
