// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

class SettingsStore;
struct DaySettings;
struct HolidaySettings;

// The settings sections as typed values, each read in one place through the
// store's typed readers, so a missing or malformed key reads the same for
// the window, the preview, the print and the options window.

// A font as the settings describe it.
struct FontSpec
{
    QString name;
    double size = 9;
    bool bold = false;
    bool italic = false;
};

// The colours of the day numbers, from the sections Day and Holiday.
struct DayColours
{
    bool holidayColourMarking = true;
    qint32 holidayColour = 255;
    qint32 sundayColour = 255;
    qint32 saturdayColour = 16711680;
    qint32 weekdayColour = static_cast<qint32>(0x80000008u);

    static DayColours from(const DaySettings &day, const HolidaySettings &holiday);
};

// Which of the old calendar's items the day cells show.
struct KoyomiShown
{
    bool rokuyo = false;
    bool kyureki = false;
    bool sekki = false;

    bool any() const { return rokuyo || kyureki || sekki; }
    bool operator==(const KoyomiShown &other) const = default;
};

// Section Day.
struct DaySettings
{
    bool memo1Shown = true;
    bool memo2Shown = true;
    FontSpec dayFont;
    FontSpec memoFont;
    qint32 sundayColour = 255;
    qint32 saturdayColour = 16711680;
    qint32 weekdayColour = static_cast<qint32>(0x80000008u);
    KoyomiShown koyomi;

    static DaySettings read(const SettingsStore &settings);
};

// Section Holiday.
struct HolidaySettings
{
    // Flagged days in the holiday colour.
    bool colourMarking = true;
    // Flagged days circled.
    bool circles = true;
    bool circleFitsNumber = false;
    qint32 colour = 255;

    static HolidaySettings read(const SettingsStore &settings);
};

// Section Month.
struct MonthSettings
{
    bool japaneseNames = false;
    FontSpec titleFont;
    // Month memos are kept and edited either way; printed only when true.
    bool monthMemoShown = true;
    // NoCurrent as the grid reads it: 1 draws the neighbouring months'
    // numbers in light grey, anything else leaves them out; and as the
    // options window's box shows it: ticked for True or any number but 0.
    int noCurrent = 1;
    bool noCurrentTicked = true;
    bool horizontalLines = false;
    bool verticalLines = false;

    static MonthSettings read(const SettingsStore &settings);
};

// Section WeekDay.
struct WeekDaySettings
{
    // 0 Sunday to 6 Saturday.
    int weekStart = 0;
    bool japaneseNames = false;
    FontSpec font;

    static WeekDaySettings read(const SettingsStore &settings);
};

// Section Print.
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
