// SPDX-License-Identifier: MIT
#include "print/monthgridsettings.h"

MonthGridSettings MonthGridSettings::read(const SettingsStore &settings)
{
    MonthGridSettings grid { MonthSettings::read(settings), WeekDaySettings::read(settings),
        DaySettings::read(settings), HolidaySettings::read(settings), {} };
    // Worked out from the day and holiday groups together, so both must be read first; until then
    // {} holds its place.
    grid.dayColours = DayColours::from(grid.day, grid.holiday);
    return grid;
}
