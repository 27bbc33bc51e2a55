// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"
#include "koyomi/koyomishown.h"

#include <QtGlobal>

class SettingsStore;

// Section Print, read once per use through the key table's readers.
struct PrintSettings
{
    qint16 marginTop = 0;
    qint16 marginBottom = 0;
    qint16 marginLeft = 0;
    qint16 marginRight = 0;
    qint16 pictureArea = 0;
    qint16 layout = 0;
    // 0 no year, 1 before each month name, 2 after it, 3 in the middle of the page.
    qint16 yearLayout = 1;

    static PrintSettings read(const SettingsStore &settings);
};

// What a month grid reads from the settings; font sizes are floored but not scaled.
struct MonthGridSettings
{
    FontSpec titleFont;
    FontSpec weekdayFont;
    FontSpec dayFont;
    FontSpec memoFont;
    bool japaneseMonthNames = false;
    bool japaneseWeekdayNames = false;
    // 1 draws the neighbouring months' numbers in light grey; anything else leaves them out.
    int noCurrent = 1;
    bool horizontalLines = false;
    bool verticalLines = false;
    // 0 Sunday to 6 Saturday.
    int weekStart = 0;
    qint32 sundayColour = 255;
    qint32 saturdayColour = 16711680;
    qint32 weekdayColour = 0;
    bool memo1Shown = true;
    bool memo2Shown = true;
    // Month memos are kept and edited either way; printed only when true.
    bool monthMemoShown = true;
    bool holidayCircles = true;
    bool circleFitsNumber = false;
    KoyomiShown koyomi;

    static MonthGridSettings read(const SettingsStore &settings);
};

// The colours dayColor works with, as the settings hold them.
DayColours dayColoursFrom(const SettingsStore &settings);
