#pragma once
// Whether the tests run under AddressSanitizer, whose checks make the plays of long random
// stages several times slower. Such a test plays a sample of its cases there, so that no test
// of that build comes near its time bound on a busy two-core machine; the optimised build
// plays them all.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif
