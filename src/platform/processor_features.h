#ifndef NAMESCORE_PLATFORM_PROCESSOR_FEATURES_H_
#define NAMESCORE_PLATFORM_PROCESSOR_FEATURES_H_

// Beside Env (env.h), what the operating system tells of the processor's
// instructions, for the library: it holds no state and needs no Env.
namespace namescore {

// Whether the processor and the operating system let this process run AVX2
// instructions (the operating system saving the wide registers included).
bool ProcessorHasAvx2();

}  // namespace namescore

#endif  // NAMESCORE_PLATFORM_PROCESSOR_FEATURES_H_
