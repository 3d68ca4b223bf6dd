#ifndef NAMESCORE_MATCHING_NEEDED_SHARES_H_
#define NAMESCORE_MATCHING_NEEDED_SHARES_H_

#include <cstdint>

namespace namescore::matching {

// For one reference and one loop over names: the fewest shared bytes with
// which a name of each cut length (0 to 255) can reach a cutoff by the byte
// count's bound, kept from the first name of that length at that cutoff on,
// so that the bound of most names is one comparison. The roles of the name,
// its score's base and its longest chunk depend on its cut length alone.
class NeededShares {
 public:
  NeededShares() {
    for (int16_t& cutoff : cutoff_of_) cutoff = -1;
  }

  bool Knows(int length, int32_t cutoff) const {
    return cutoff_of_[length] == cutoff;
  }
  int Needed(int length) const { return needed_[length]; }
  void Keep(int length, int32_t cutoff, int needed) {
    cutoff_of_[length] = static_cast<int16_t>(cutoff);
    needed_[length] = static_cast<int16_t>(needed);
  }

 private:
  int16_t cutoff_of_[256];
  int16_t needed_[256] = {};
};

}  // namespace namescore::matching

#endif  // NAMESCORE_MATCHING_NEEDED_SHARES_H_
