// SPDX-License-Identifier: MIT
#pragma once

// The moments the old calendar is made of, computed with libnova: the Moon
// by ELP 2000-82B, the Sun by VSOP87 with nutation and aberration. Times are
// Julian days in Universal Time.
namespace koyomi::astronomy {

// Terrestrial Time minus Universal Time, in seconds.
double deltaTSeconds(double julianDayUt);

// The Sun's apparent geocentric longitude, degrees 0 to 360.
double apparentSolarLongitude(double julianDayUt);

// The Moon's apparent longitude minus the Sun's, degrees -180 to 180.
double apparentElongation(double julianDayUt);

// The moment nearest to a guess within a week of it when the Moon's apparent
// longitude minus the Sun's is `elongation` degrees (0 the new moon, 90 the
// first quarter, 180 the full moon, 270 the last quarter).
double moonPhaseNear(double elongation, double julianDayUtGuess);

// The new moon nearest to a guess that is within a week of it.
double newMoonNear(double julianDayUtGuess);

// The moment the Sun's apparent longitude reaches `longitude` degrees, from
// a guess within ten days of it.
double solarLongitudeMoment(double longitude, double julianDayUtGuess);

} // namespace koyomi::astronomy
