#include <windows.h>

#include "platform/processor_features.h"

namespace namescore {

bool ProcessorHasAvx2() {
  // PF_AVX2_INSTRUCTIONS_AVAILABLE (40): also false where the system does
  // not save the wide registers.
  return IsProcessorFeaturePresent(40) != 0;
}

}  // namespace namescore
