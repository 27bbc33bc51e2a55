// SPDX-License-Identifier: MIT
#pragma once

namespace Cp932 {
inline constexpr int LeadBytes = 60;
inline constexpr int TrailBytes = 188;
// For each lead byte, the character of each trail byte (0 for none), or null
// when the lead byte begins no character (see cp932table.cpp).
extern const char16_t *const pairTable[LeadBytes];
} // namespace Cp932
