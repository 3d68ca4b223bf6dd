#ifndef NAMESCORE_BATCH_RUN_H_
#define NAMESCORE_BATCH_RUN_H_

#include <cstdint>
#include <string>

#include "platform/env.h"
#include "textfile/text_file.h"

namespace namescore {

// The state of one run; it lives as long as the run.
struct RunState {
  explicit RunState(Env* env) : in_file(env), out_file(env) {}

  TextFile in_file;
  TextFile out_file;
  std::string list_name;
  std::string reference;
  std::string record_id;
  std::string record_name;
  int32_t scan_limit = 0;
};

// Settings phase, then the list phase under the list-phase failure handler.
// The first failure is raised (as `Exception*`, or std::bad_alloc from the
// settings phase); nothing flushes or closes the files on that path.
void RunBatch(Env& env, RunState& state);

// The whole program under the top-level handler: 0 after a normal run; 1
// once the error report of a failure has been acknowledged.
int RunProgram(Env& env);

}  // namespace namescore

#endif  // NAMESCORE_BATCH_RUN_H_
