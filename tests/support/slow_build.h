#pragma once
// What a sanitizer build changes for the tests that run `cove` processes.
namespace testing_support {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// How many times longer than usual the waits for a process of this build may take. Under the
// sanitizers every memory access is checked, and a headless frame drawn in software (a
// copy of a few megabytes) takes twenty times as long under the thread sanitizer: the
// limits that catch a hung `cove` must not catch a merely slow one.
inline constexpr double kSlowBuild = kThreadSanitizer || kAddressSanitizer ? 5.0 : 1.0;

}  // namespace testing_support
