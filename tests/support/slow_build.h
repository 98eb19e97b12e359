#pragma once
// How many times longer than usual the waits for a process of this build may take. Under the
// sanitizers every memory access is checked, and a headless frame drawn in software (a
// copy of a few megabytes) takes twenty times as long under the thread sanitizer: the
// limits that catch a hung `cove` must not catch a merely slow one.
namespace testing_support {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr double kSlowBuild = 5.0;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
inline constexpr double kSlowBuild = 5.0;
#else
inline constexpr double kSlowBuild = 1.0;
#endif
#else
inline constexpr double kSlowBuild = 1.0;
#endif

}  // namespace testing_support
