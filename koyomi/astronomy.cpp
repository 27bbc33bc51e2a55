// SPDX-License-Identifier: MIT
#include "koyomi/astronomy.h"

#include <libnova/dynamical_time.h>
#include <libnova/lunar.h>
#include <libnova/nutation.h>
#include <libnova/precession.h>
#include <libnova/solar.h>
#include <libnova/transform.h>

#include <array>
#include <cmath>
#include <utility>

namespace koyomi::astronomy {
namespace {
constexpr double secondsPerDay = 86400.0;
constexpr double julianDay2000 = 2451544.5; // 2000-01-01 0h UT
constexpr double daysPerYear = 365.2425;

// The Moon's series is cut at this size of term (radians) while a root is
// still being looked for, and not at all for the last steps.
constexpr double searchPrecision = 1e-5;
constexpr double finalPrecision = 1e-7;
// Light needs about this long from the Moon.
constexpr double moonLightTimeDays = 1.28 / secondsPerDay;

double wrapDegrees180(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    if (degrees >= 180.0)
        degrees -= 360.0;
    else if (degrees < -180.0)
        degrees += 360.0;
    return degrees;
}

double terrestrialJulianDay(double julianDayUt)
{
    return julianDayUt + deltaTSeconds(julianDayUt) / secondsPerDay;
}

constexpr double julianDayJ2000 = 2451545.0;

// The library gives the Sun and the Moon for the ecliptic and equinox of
// 2000; its ecliptic precession does nothing, so they are carried to the date
// through the equator.
ln_lnlat_posn eclipticOfDate(ln_lnlat_posn ofJ2000, double julianDayTt)
{
    ln_equ_posn equatorJ2000 {};
    ln_get_equ_from_ecl(&ofJ2000, julianDayJ2000, &equatorJ2000);
    ln_equ_posn equatorOfDate {};
    ln_get_equ_prec2(&equatorJ2000, julianDayJ2000, julianDayTt, &equatorOfDate);
    ln_lnlat_posn ofDate {};
    ln_get_ecl_from_equ(&equatorOfDate, julianDayTt, &ofDate);
    return ofDate;
}

// Nutation is left out: it moves the Sun and the Moon alike.
double solarLongitudeWithoutNutation(double julianDayTt)
{
    ln_helio_posn sun {};
    ln_get_solar_geom_coords(julianDayTt, &sun);
    // Annual aberration for the Sun seen from the Earth.
    return eclipticOfDate({ sun.L, sun.B }, julianDayTt).lng - 20.4898 / 3600.0 / sun.R;
}

double moonLongitude(double julianDayTt, double precision)
{
    ln_lnlat_posn moon {};
    ln_get_lunar_ecl_coords(julianDayTt - moonLightTimeDays, &moon, precision);
    return eclipticOfDate(moon, julianDayTt).lng;
}

double elongationAt(double julianDayUt, double precision)
{
    const double tt = terrestrialJulianDay(julianDayUt);
    return wrapDegrees180(moonLongitude(tt, precision) - solarLongitudeWithoutNutation(tt));
}

// Secant steps from a guess and a rate (degrees a day) until a step is
// shorter than `tolerance` days; returns the root and the last slope.
template<typename Function>
std::pair<double, double> findRoot(Function &&f, double guess, double rate, double tolerance)
{
    double t0 = guess;
    double f0 = f(t0);
    double slope = rate;
    double t1 = t0 - f0 / slope;
    for (int step = 0; step < 40; ++step) {
        const double f1 = f(t1);
        if (t1 != t0) {
            const double secant = (f1 - f0) / (t1 - t0);
            // A wild secant (a step across a wrap) falls back on the rate.
            if (secant > rate * 0.3 && secant < rate * 3.0)
                slope = secant;
        }
        const double next = t1 - f1 / slope;
        t0 = t1;
        f0 = f1;
        t1 = next;
        if (std::abs(t1 - t0) < tolerance)
            break;
    }
    return { t1, slope };
}
} // namespace

double deltaTSeconds(double julianDayUt)
{
    const double year = 2000.0 + (julianDayUt - julianDay2000) / daysPerYear;
    if (year < 2000.0)
        return ln_get_dynamical_time_diff(julianDayUt);
    // From 2000 on the library extrapolates (it is a minute too late by 2012):
    // the observed values at the start of every fifth year, then a join to
    // the long-term parabola of the rotation's slowing.
    static constexpr std::array<double, 6> observed { 63.83, 64.69, 66.07, 67.64, 69.36, 69.15 };
    if (year < 2025.0) {
        const double position = (year - 2000.0) / 5.0;
        const auto index = static_cast<std::size_t>(position);
        const double fraction = position - static_cast<double>(index);
        return observed[index] + (observed[index + 1] - observed[index]) * fraction;
    }
    const auto parabola = [](double y) {
        const double u = (y - 1820.0) / 100.0;
        return -20.0 + 32.0 * u * u;
    };
    const auto joined = [&](double y) { return parabola(y) - 0.5628 * (2150.0 - y); };
    if (year < 2050.0)
        return observed.back() + (joined(2050.0) - observed.back()) * (year - 2025.0) / 25.0;
    if (year < 2150.0)
        return joined(year);
    return parabola(year);
}

double apparentSolarLongitude(double julianDayUt)
{
    const double tt = terrestrialJulianDay(julianDayUt);
    ln_nutation nutation {};
    ln_get_nutation(julianDayUt, &nutation);
    double longitude = std::fmod(solarLongitudeWithoutNutation(tt) + nutation.longitude, 360.0);
    return longitude < 0.0 ? longitude + 360.0 : longitude;
}

double apparentElongation(double julianDayUt)
{
    return elongationAt(julianDayUt, finalPrecision);
}

double moonPhaseNear(double elongation, double julianDayUtGuess)
{
    constexpr double meanElongationRate = 360.0 / 29.530588861;
    const auto [near, slope]
        = findRoot([elongation](double t) { return wrapDegrees180(elongationAt(t, searchPrecision) - elongation); },
            julianDayUtGuess, meanElongationRate, 1e-3);
    return findRoot([elongation](double t) { return wrapDegrees180(elongationAt(t, finalPrecision) - elongation); },
        near, slope, 1e-6)
        .first;
}

double newMoonNear(double julianDayUtGuess)
{
    return moonPhaseNear(0.0, julianDayUtGuess);
}

double solarLongitudeMoment(double longitude, double julianDayUtGuess)
{
    constexpr double meanSolarRate = 360.0 / 365.2422;
    return findRoot([longitude](double t) { return wrapDegrees180(apparentSolarLongitude(t) - longitude); },
        julianDayUtGuess, meanSolarRate, 1e-6)
        .first;
}

} // namespace koyomi::astronomy
