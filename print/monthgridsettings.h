// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsgroups.h"

class SettingsStore;

// What a month grid reads from the settings; font sizes are floored but not scaled.
struct MonthGridSettings
{
    MonthSettings month;
    WeekDaySettings weekDay;
    DaySettings day;
    HolidaySettings holiday;
    // The day numbers' colours; the weekday names take the Sunday, Saturday and weekday ones.
    DayColours dayColours;

    static MonthGridSettings read(const SettingsStore &settings);
};
