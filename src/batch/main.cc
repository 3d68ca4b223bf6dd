/*
 * Creates the platform environment, registers it before the failure machinery is installed, runs
 * the program and ends the process through that environment with the resulting code.
 */
#include <memory>

#include "batch/run.h"
#include "failure/last_resort.h"
#include "failure/memory.h"
#include "platform/env.h"

int main(int argc, char** argv) {
  std::unique_ptr<namescore::Env> env =
      namescore::CreatePlatformEnv(argc, argv);
  if (env == nullptr) namescore::StartUpFailureExit();
  namescore::SetLastResortEnv(env.get());
  namescore::InstallFailureMachinery();
  const int exit_code = namescore::RunProgram(*env);
  namescore::RemoveFailureMachinery();
  env->ExitProcess(exit_code);
}
