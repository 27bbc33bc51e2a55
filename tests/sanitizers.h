// SPDX-License-Identifier: MIT
#pragma once

// AddressSanitizer keeps freed memory in quarantine and pads every block, so
// a test that measures the memory of a build means nothing under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool builtWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool builtWithAddressSanitizer = true;
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif
