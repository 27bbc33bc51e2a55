// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The moments computed at build time, in seconds of Universal Time since
// 1970-01-01, in order. Solar term number n is the Sun at 15 × n degrees of
// longitude counted from the spring equinox of 1900 (n = 0); term
// `firstSolarTermNumber` comes first.
namespace koyomi::moments {
extern const qint64 newMoonSeconds[];
extern const qint64 solarTermSeconds[];
extern const int newMoonCount;
extern const int solarTermCount;
extern const int firstSolarTermNumber;
} // namespace koyomi::moments
