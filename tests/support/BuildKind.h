#pragma once
// What kind of build the test program is: timing and allocation figures mean
// something only in an optimised build without sanitizers.

#if defined(__SANITIZE_ADDRESS__)
#define QEL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_TEST_SANITIZED 1
#endif
#endif

namespace qeltest {

#ifdef QEL_TEST_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

#ifdef __OPTIMIZE__
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif

// Wall-clock limits are asserted only here.
constexpr bool kTimedBuild = kOptimised && !kSanitized;

}  // namespace qeltest
