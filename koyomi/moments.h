// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The moments computed at build time, in seconds of Universal Time since
// 1970-01-01, in order. Solar term number n is the Sun at 15 × n degrees of
// longitude counted from the spring equinox of 1900 (n = 0); term
// `firstSolarTermNumber` comes first. The quarter moons run first quarter,
// full, last quarter from the first new moon on; the 雑節's moments are the
// Sun at the longitude of the same index in zassetsuSolarDegrees.
namespace koyomi::moments {
extern const qint64 newMoonSeconds[];
extern const qint64 quarterMoonSeconds[];
extern const qint64 solarTermSeconds[];
extern const qint64 zassetsuSolarSeconds[];
extern const int zassetsuSolarDegrees[];
extern const int newMoonCount;
extern const int quarterMoonCount;
extern const int solarTermCount;
extern const int zassetsuSolarCount;
extern const int firstSolarTermNumber;
} // namespace koyomi::moments
