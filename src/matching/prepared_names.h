#ifndef NAMESCORE_MATCHING_PREPARED_NAMES_H_
#define NAMESCORE_MATCHING_PREPARED_NAMES_H_

// A list of names read once for many searches: each name's bytes as given,
// its cut length (of the trimmed name, 0 to 255) and its class summary
// (class_summary.h), from which a bound of its shared bytes with any
// reference is a few popcounts. Independent of any reference and scan
// limit; immutable once made, so any number of threads may read it at once.
// Memory: the names' bytes plus 29 bytes a name (24 of summary, 1 of cut
// length, 4 of offset and 8 for every 256 names); a run of 256 names of 4
// GiB or more takes 8 bytes a name for its offset instead of 4.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "matching/bulk_run.h"
#include "matching/class_bounds.h"
#include "matching/name_list.h"
#include "matching/status.h"
#include "similarity/trim.h"

namespace namescore::matching {

class PreparedNames {
 public:
  // Makes the list of `names` (copied: the caller's bytes may go after the
  // call) on run.threads threads. kOk and *made, or kMemory, kThreads or
  // kInterrupted and *made untouched.
  static Status Make(const NameList& names, const BulkRun& run,
                     std::unique_ptr<PreparedNames>* made);

  PreparedNames(const PreparedNames&) = delete;
  PreparedNames& operator=(const PreparedNames&) = delete;

  std::size_t count() const { return count_; }

  // Name i exactly as it was given, untrimmed.
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = Start(i);
    return std::string_view(bytes_.get() + begin, Start(i + 1) - begin);
  }
  std::string_view Trimmed(std::size_t i) const { return Trim((*this)[i]); }

  // The cut length of the trimmed name i: its length when below 255.
  int cut_length(std::size_t i) const { return cut_lengths_[i]; }
  const uint8_t* cut_lengths() const { return cut_lengths_.get(); }
  SummaryWords summaries() const {
    return SummaryWords{once_.get(), twice_.get(), thrice_.get()};
  }

  // Name i's bytes to be fetched soon; i may be past the end. Always
  // inlined, as NameList::Prefetch.
  __attribute__((always_inline)) void Prefetch(std::size_t i) const {
    if (i < count_) __builtin_prefetch(bytes_.get() + Start(i));
  }

  // The bytes the list holds, the names' own included.
  std::size_t MemoryBytes() const;

 private:
  PreparedNames() = default;

  // Where name i begins in bytes_ (the end of the bytes for i = count).
  std::size_t Start(std::size_t i) const {
    return static_cast<std::size_t>(
        wide_starts_ != nullptr ? wide_starts_[i]
                                : group_starts_[i / kGroup] + starts_[i]);
  }

  static constexpr std::size_t kGroup = 256;

  std::size_t count_ = 0;
  std::size_t byte_count_ = 0;
  std::unique_ptr<char[]> bytes_;
  // Start(i): group_starts_[i / kGroup] + starts_[i], or wide_starts_[i]
  // when a group spans 4 GiB or more; count_ + 1 entries.
  std::unique_ptr<uint64_t[]> group_starts_;
  std::unique_ptr<uint32_t[]> starts_;
  std::unique_ptr<uint64_t[]> wide_starts_;
  std::unique_ptr<uint8_t[]> cut_lengths_;
  std::unique_ptr<uint64_t[]> once_;
  std::unique_ptr<uint64_t[]> twice_;
  std::unique_ptr<uint64_t[]> thrice_;
};

// The number of names of either kind of list.
inline std::size_t CountOf(const NameList& names) { return names.count; }
inline std::size_t CountOf(const PreparedNames& names) { return names.count(); }

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_PREPARED_NAMES_H_
