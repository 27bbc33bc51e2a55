// SPDX-License-Identifier: MIT
#pragma once

// Every key of the settings store, each with the text the first run writes
// (nullptr: not written) and, for a key the first run does not write, the
// text it reads as while it is missing (nullptr: the empty text). A missing
// key reads as one of the two, the same for every reader.
// This header is the only place the key table exists.

struct SettingKey
{
    const char *section;
    const char *key;
    const char *firstRunText;
    const char *readDefault;
};

// The four keys that describe one font.
struct FontKeys
{
    const SettingKey &name;
    const SettingKey &size;
    const SettingKey &bold;
    const SettingKey &italic;
};

// The largest size any stored font size reads as. Above about 1050 points a
// line's ascent passes 16384 pixels on a 1200 dpi printer and Qt's metrics
// turn negative or fall back to a tiny font, so the room a grid needs would
// be measured wrong; no page has room for a grid at this size anyway.
inline constexpr double MaxFontSize = 1000;

namespace Keys {
// System
inline constexpr SettingKey PosLeft { "System", "PosLeft", "100", "100" };
inline constexpr SettingKey PosTop { "System", "PosTop", "100", "100" };
inline constexpr SettingKey Path { "System", "Path", nullptr, nullptr };
inline constexpr SettingKey Start { "System", "Start", nullptr, nullptr };
// Made at the first iCalendar export and kept, so that the events' UIDs are
// this calendar's own: another calendar's export never overwrites them, a
// second export of this one updates them.
inline constexpr SettingKey IcsCalendarId { "System", "IcsCalendarId", nullptr, nullptr };
// Day
inline constexpr SettingKey Memo1Flag { "Day", "Memo1Flag", "1", nullptr };
inline constexpr SettingKey Memo2Flag { "Day", "Memo2Flag", "2", nullptr };
inline constexpr SettingKey DayFont { "Day", "DayFont", "ＭＳ ゴシック", nullptr };
inline constexpr SettingKey DayFontSize { "Day", "DayFontSize", "18", nullptr };
inline constexpr SettingKey DayFontBold { "Day", "DayFontBold", "False", nullptr };
inline constexpr SettingKey DayFontItlc { "Day", "DayFontItlc", "False", nullptr };
inline constexpr SettingKey MemoFont { "Day", "MemoFont", "ＭＳ Ｐ明朝", nullptr };
inline constexpr SettingKey MemoFontSz { "Day", "MemoFontSz", "7", nullptr };
inline constexpr SettingKey MemoFontBd { "Day", "MemoFontBd", "True", nullptr };
inline constexpr SettingKey MemoFontIc { "Day", "MemoFontIc", "False", nullptr };
inline constexpr SettingKey SunColor { "Day", "SunColor", "255", nullptr };
inline constexpr SettingKey SatColor { "Day", "SatColor", "16711680", nullptr };
inline constexpr SettingKey DayColor { "Day", "DayColor", "-2147483640", nullptr };
// The old calendar in the day cells; not written by the first run, so a
// calendar looks as before until they are turned on.
inline constexpr SettingKey Rokuyo { "Day", "Rokuyo", nullptr, "False" };
inline constexpr SettingKey Kyureki { "Day", "Kyureki", nullptr, "False" };
inline constexpr SettingKey Sekki { "Day", "Sekki", nullptr, "False" };
inline constexpr SettingKey Zassetsu { "Day", "Zassetsu", nullptr, "False" };
inline constexpr SettingKey Moon { "Day", "Moon", nullptr, "False" };
// Holiday
inline constexpr SettingKey Holiday1 { "Holiday", "Holiday1", "True", nullptr };
inline constexpr SettingKey Holiday2 { "Holiday", "Holiday2", "True", nullptr };
inline constexpr SettingKey MaruFit { "Holiday", "MaruFit", "False", nullptr };
inline constexpr SettingKey HolColor { "Holiday", "HolColor", "255", nullptr };
// Month
inline constexpr SettingKey MonthBlng { "Month", "MonthBlng", "False", nullptr };
inline constexpr SettingKey MonthFont { "Month", "MonthFont", "Times New Roman", nullptr };
inline constexpr SettingKey MonthFontSz { "Month", "MonthFontSz", "18", nullptr };
inline constexpr SettingKey MonthFontBd { "Month", "MonthFontBd", "True", nullptr };
inline constexpr SettingKey MonthFontIc { "Month", "MonthFontIc", "False", nullptr };
inline constexpr SettingKey MonthMemo { "Month", "MonthMemo", "True", nullptr };
// The options window reads NoCurrent with -1 and the grid drawing with 1; both mean on.
inline constexpr SettingKey NoCurrent { "Month", "NoCurrent", nullptr, "1" };
inline constexpr SettingKey LineH { "Month", "LineH", nullptr, "0" };
inline constexpr SettingKey LineV { "Month", "LineV", nullptr, "0" };
// WeekDay
inline constexpr SettingKey WeekStart { "WeekDay", "Start", "0", nullptr };
inline constexpr SettingKey WDBlng { "WeekDay", "WDBlng", "False", nullptr };
inline constexpr SettingKey WDFont { "WeekDay", "WDFont", "Times New Roman", nullptr };
inline constexpr SettingKey WDFontSz { "WeekDay", "WDFontSz", "10", nullptr };
inline constexpr SettingKey WDFontBd { "WeekDay", "WDFontBd", "True", nullptr };
inline constexpr SettingKey WDFontIc { "WeekDay", "WDFontIc", "False", nullptr };
// Print
inline constexpr SettingKey MGTop { "Print", "MGTop", "20", nullptr };
inline constexpr SettingKey MGBottom { "Print", "MGBottom", "20", nullptr };
inline constexpr SettingKey MGLeft { "Print", "MGLeft", "20", nullptr };
inline constexpr SettingKey MGRight { "Print", "MGRight", "20", nullptr };
inline constexpr SettingKey PicArea { "Print", "PicArea", "50", nullptr };
inline constexpr SettingKey Layout { "Print", "Layout", "0", nullptr };
inline constexpr SettingKey YearLayout { "Print", "YearLayout", "1", "1" };

// The order in which the first run writes its values: System, Day, Holiday,
// Month, WeekDay, Print; within a section top to bottom.
inline constexpr const SettingKey *firstRunOrder[] = {
    &PosLeft,
    &PosTop,
    &Memo1Flag,
    &Memo2Flag,
    &DayFont,
    &DayFontSize,
    &DayFontBold,
    &DayFontItlc,
    &MemoFont,
    &MemoFontSz,
    &MemoFontBd,
    &MemoFontIc,
    &SunColor,
    &SatColor,
    &DayColor,
    &Holiday1,
    &Holiday2,
    &MaruFit,
    &HolColor,
    &MonthBlng,
    &MonthFont,
    &MonthFontSz,
    &MonthFontBd,
    &MonthFontIc,
    &MonthMemo,
    &WeekStart,
    &WDBlng,
    &WDFont,
    &WDFontSz,
    &WDFontBd,
    &WDFontIc,
    &MGTop,
    &MGBottom,
    &MGLeft,
    &MGRight,
    &PicArea,
    &Layout,
    &YearLayout,
};

// The keys the first run does not write; with firstRunOrder, every key.
inline constexpr const SettingKey *notWrittenByFirstRun[]
    = { &Path, &Start, &NoCurrent, &LineH, &LineV, &Rokuyo, &Kyureki, &Sekki, &Zassetsu, &Moon };

inline constexpr FontKeys DayFontKeys { DayFont, DayFontSize, DayFontBold, DayFontItlc };
inline constexpr FontKeys MemoFontKeys { MemoFont, MemoFontSz, MemoFontBd, MemoFontIc };
inline constexpr FontKeys MonthFontKeys { MonthFont, MonthFontSz, MonthFontBd, MonthFontIc };
inline constexpr FontKeys WeekDayFontKeys { WDFont, WDFontSz, WDFontBd, WDFontIc };
} // namespace Keys
