#ifndef NAMESCORE_PLATFORM_POSIX_STANDARD_DESCRIPTORS_H_
#define NAMESCORE_PLATFORM_POSIX_STANDARD_DESCRIPTORS_H_

namespace namescore {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed (0
// for reading, 1 and 2 for writing), so that no file the run opens later
// can become standard input, output or error. False when /dev/null cannot
// be opened; no other file is touched.
bool OpenClosedStandardDescriptors();

}  // namespace namescore

#endif  // NAMESCORE_PLATFORM_POSIX_STANDARD_DESCRIPTORS_H_
