#ifndef NAMESCORE_TESTS_SUPPORT_SANITIZED_H_
#define NAMESCORE_TESTS_SUPPORT_SANITIZED_H_

namespace namescore::testing_support {

// True in a build with AddressSanitizer, whose runtime does not suit tests
// of address-space or open-file limits.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace namescore::testing_support

#endif  // NAMESCORE_TESTS_SUPPORT_SANITIZED_H_
