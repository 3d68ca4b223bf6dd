#ifndef NAMESCORE_TESTS_SUPPORT_FIFO_RUN_H_
#define NAMESCORE_TESTS_SUPPORT_FIFO_RUN_H_

#include <cstdint>
#include <string>

#include "support/run_program.h"
#include "support/scoped_dir.h"

namespace namescore::testing_support {

// Runs namescore on `<dir> set.txt <result>` with `<dir>/list.txt` a FIFO
// that the test feeds, so the run waits for input while its files are open.
class FifoRun {
 public:
  FifoRun(const ScopedDir& dir, const std::string& result_name,
          const ProgramOptions& options = {});
  ~FifoRun();
  FifoRun(const FifoRun&) = delete;
  FifoRun& operator=(const FifoRun&) = delete;

  // False once the run has stopped reading.
  bool Send(const std::string& bytes);
  // Ends the input and waits for the run to end.
  ProgramResult Finish();

 private:
  ScopedDir capture_;
  int pid_ = -1;
  int writer_ = -1;
};

// Waits until the file has `size` bytes, for at most a minute.
bool WaitForSize(const std::string& path, std::uintmax_t size);

// Feeds `run` three records of 100 result bytes each, waits until the two
// whole blocks of them (256 bytes) are in `result_path`, then sends one
// endless identifier line until the run stops reading: under an
// address-space limit the run runs out of memory on it.
struct FailureAfterTwoBlocks {
  bool fed = false;          // false if the run stopped before the blocks
  std::string whole_blocks;  // the 256 bytes the result file must keep
  std::string last_name;     // the record the report must name
};
FailureAfterTwoBlocks FeedUntilOutOfMemory(FifoRun& run,
                                           const std::string& result_path);

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_FIFO_RUN_H_
