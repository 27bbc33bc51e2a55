// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingkeys.h"

#include <QString>
#include <QtGlobal>

class SettingsStore;
struct DaySettings;
struct HolidaySettings;

// The settings sections as typed values, each read in one place through the
// store's typed readers, so a missing or malformed key reads the same for
// the window, the preview, the print and the options window, and written in
// one place in the forms the options window stores. A group made without the
// store holds what the store reads while its keys are missing: the key table's
// texts, parsed here, are the only first-run values.

// A font as the settings describe it.
struct FontSpec
{
    QString name;
    double size = 9;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontSpec &other) const = default;
};

// The key table's text for a missing key, read in the typed forms.
namespace MissingKey {
constexpr const char *text(const SettingKey &key)
{
    return key.readDefault ? key.readDefault : key.firstRunText;
}

// A whole number, with its sign; the table holds nothing else where one is read.
constexpr long long number(const char *text)
{
    const bool negative = *text == '-';
    long long value = 0;
    for (const char *digit = negative ? text + 1 : text; *digit >= '0' && *digit <= '9'; ++digit)
        value = value * 10 + (*digit - '0');
    return negative ? -value : value;
}

// "True" or "False" in any letter case, or a number that is 0 or not.
constexpr bool boolean(const SettingKey &key)
{
    const char *t = text(key);
    return (t[0] | 0x20) == 't' || ((t[0] | 0x20) != 'f' && number(t) != 0);
}

constexpr int wholeNumber(const SettingKey &key)
{
    return static_cast<int>(number(text(key)));
}

constexpr qint32 colour(const SettingKey &key)
{
    return static_cast<qint32>(number(text(key)));
}

FontSpec font(const FontKeys &keys);
} // namespace MissingKey

// The colours of the day numbers, from the sections Day and Holiday.
struct DayColours
{
    bool holidayColourMarking = MissingKey::boolean(Keys::Holiday1);
    qint32 holidayColour = MissingKey::colour(Keys::HolColor);
    qint32 sundayColour = MissingKey::colour(Keys::SunColor);
    qint32 saturdayColour = MissingKey::colour(Keys::SatColor);
    qint32 weekdayColour = MissingKey::colour(Keys::DayColor);

    static DayColours from(const DaySettings &day, const HolidaySettings &holiday);
};

// Which of the old calendar's items the day cells show.
struct KoyomiShown
{
    bool rokuyo = MissingKey::boolean(Keys::Rokuyo);
    bool kyureki = MissingKey::boolean(Keys::Kyureki);
    bool sekki = MissingKey::boolean(Keys::Sekki);
    bool zassetsu = MissingKey::boolean(Keys::Zassetsu);
    bool moon = MissingKey::boolean(Keys::Moon);

    bool any() const { return rokuyo || kyureki || sekki || zassetsu || moon; }
    bool operator==(const KoyomiShown &other) const = default;
};

// Section Day.
struct DaySettings
{
    bool memo1Shown = MissingKey::boolean(Keys::Memo1Flag);
    bool memo2Shown = MissingKey::boolean(Keys::Memo2Flag);
    FontSpec dayFont = MissingKey::font(Keys::DayFontKeys);
    FontSpec memoFont = MissingKey::font(Keys::MemoFontKeys);
    qint32 sundayColour = MissingKey::colour(Keys::SunColor);
    qint32 saturdayColour = MissingKey::colour(Keys::SatColor);
    qint32 weekdayColour = MissingKey::colour(Keys::DayColor);
    KoyomiShown koyomi;

    static DaySettings read(const SettingsStore &settings);
    void write(SettingsStore &settings) const;
    bool operator==(const DaySettings &other) const = default;
};

// Section Holiday.
struct HolidaySettings
{
    // Flagged days in the holiday colour.
    bool colourMarking = MissingKey::boolean(Keys::Holiday1);
    // Flagged days circled.
    bool circles = MissingKey::boolean(Keys::Holiday2);
    bool circleFitsNumber = MissingKey::boolean(Keys::MaruFit);
    qint32 colour = MissingKey::colour(Keys::HolColor);

    static HolidaySettings read(const SettingsStore &settings);
    void write(SettingsStore &settings) const;
    bool operator==(const HolidaySettings &other) const = default;
};

// Section Month.
struct MonthSettings
{
    bool japaneseNames = MissingKey::boolean(Keys::MonthBlng);
    FontSpec titleFont = MissingKey::font(Keys::MonthFontKeys);
    // Month memos are kept and edited either way; printed only when true.
    bool monthMemoShown = MissingKey::boolean(Keys::MonthMemo);
    // NoCurrent as the grid reads it: 1 draws the neighbouring months'
    // numbers in light grey, anything else leaves them out; and as the
    // options window's box shows it: ticked for True or any number but 0.
    // The box is what is written.
    int noCurrent = MissingKey::wholeNumber(Keys::NoCurrent);
    bool noCurrentTicked = MissingKey::boolean(Keys::NoCurrent);
    bool horizontalLines = MissingKey::wholeNumber(Keys::LineH) == 1;
    bool verticalLines = MissingKey::wholeNumber(Keys::LineV) == 1;

    static MonthSettings read(const SettingsStore &settings);
    void write(SettingsStore &settings) const;
    bool operator==(const MonthSettings &other) const = default;
};

// Section WeekDay.
struct WeekDaySettings
{
    // 0 Sunday to 6 Saturday; any other number is not written.
    int weekStart = MissingKey::wholeNumber(Keys::WeekStart);
    bool japaneseNames = MissingKey::boolean(Keys::WDBlng);
    FontSpec font = MissingKey::font(Keys::WeekDayFontKeys);

    static WeekDaySettings read(const SettingsStore &settings);
    void write(SettingsStore &settings) const;
    bool operator==(const WeekDaySettings &other) const = default;
};

// Section Print.
struct PrintSettings
{
    qint16 marginTop = MissingKey::wholeNumber(Keys::MGTop);
    qint16 marginBottom = MissingKey::wholeNumber(Keys::MGBottom);
    qint16 marginLeft = MissingKey::wholeNumber(Keys::MGLeft);
    qint16 marginRight = MissingKey::wholeNumber(Keys::MGRight);
    qint16 pictureArea = MissingKey::wholeNumber(Keys::PicArea);
    qint16 layout = MissingKey::wholeNumber(Keys::Layout);
    // 0 no year, 1 before each month name, 2 after it, 3 in the middle of the page.
    qint16 yearLayout = MissingKey::wholeNumber(Keys::YearLayout);

    static PrintSettings read(const SettingsStore &settings);
    // The layout a stored number stands for: one the page setup does not
    // offer is the first.
    static qint16 offeredLayout(qint16 stored);
    // Only YearLayout, which the options window stores: the margins, the
    // picture area and the layout are the page setup's, kept as typed
    // (PageSetup::save), since the preview reads them so.
    void writeYearLayout(SettingsStore &settings) const;
    bool operator==(const PrintSettings &other) const = default;
};
