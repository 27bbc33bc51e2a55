// SPDX-License-Identifier: MIT
#include "core/settingsgroups.h"

#include "core/fonttext.h"
#include "core/settingsstore.h"

#include <algorithm>

FontSpec MissingKey::font(const FontKeys &keys)
{
    return { QString::fromUtf8(text(keys.name)), fontSizeFloor(QString::fromUtf8(text(keys.size))), boolean(keys.bold),
        boolean(keys.italic) };
}

DayColours DayColours::from(const DaySettings &day, const HolidaySettings &holiday)
{
    return { holiday.colourMarking, holiday.colour, day.sundayColour, day.saturdayColour, day.weekdayColour };
}

DaySettings DaySettings::read(const SettingsStore &settings)
{
    return { .memo1Shown = settings.boolean(Keys::Memo1Flag),
        .memo2Shown = settings.boolean(Keys::Memo2Flag),
        .dayFont = loadFontSpec(settings, Keys::DayFontKeys),
        .memoFont = loadFontSpec(settings, Keys::MemoFontKeys),
        .sundayColour = settings.colour(Keys::SunColor),
        .saturdayColour = settings.colour(Keys::SatColor),
        .weekdayColour = settings.colour(Keys::DayColor),
        .koyomi = { settings.boolean(Keys::Rokuyo), settings.boolean(Keys::Kyureki), settings.boolean(Keys::Sekki),
            settings.boolean(Keys::Zassetsu), settings.boolean(Keys::Moon) } };
}

void DaySettings::write(SettingsStore &settings) const
{
    saveFontSpec(settings, Keys::DayFontKeys, dayFont);
    saveFontSpec(settings, Keys::MemoFontKeys, memoFont);
    settings.saveBoolean(Keys::Memo1Flag, memo1Shown);
    settings.saveBoolean(Keys::Memo2Flag, memo2Shown);
    settings.saveBoolean(Keys::Rokuyo, koyomi.rokuyo);
    settings.saveBoolean(Keys::Kyureki, koyomi.kyureki);
    settings.saveBoolean(Keys::Sekki, koyomi.sekki);
    settings.saveBoolean(Keys::Zassetsu, koyomi.zassetsu);
    settings.saveBoolean(Keys::Moon, koyomi.moon);
    settings.saveColour(Keys::SatColor, saturdayColour);
    settings.saveColour(Keys::SunColor, sundayColour);
    settings.saveColour(Keys::DayColor, weekdayColour);
}

HolidaySettings HolidaySettings::read(const SettingsStore &settings)
{
    return { .colourMarking = settings.boolean(Keys::Holiday1),
        .circles = settings.boolean(Keys::Holiday2),
        .circleFitsNumber = settings.boolean(Keys::MaruFit),
        .colour = settings.colour(Keys::HolColor) };
}

void HolidaySettings::write(SettingsStore &settings) const
{
    settings.saveBoolean(Keys::Holiday1, colourMarking);
    settings.saveBoolean(Keys::Holiday2, circles);
    settings.saveBoolean(Keys::MaruFit, circleFitsNumber);
    settings.saveColour(Keys::HolColor, colour);
}

MonthSettings MonthSettings::read(const SettingsStore &settings)
{
    return { .japaneseNames = settings.boolean(Keys::MonthBlng),
        .titleFont = loadFontSpec(settings, Keys::MonthFontKeys),
        .monthMemoShown = settings.boolean(Keys::MonthMemo),
        .noCurrent = settings.wholeNumber(Keys::NoCurrent),
        .noCurrentTicked = settings.boolean(Keys::NoCurrent),
        .horizontalLines = settings.checkState(Keys::LineH),
        .verticalLines = settings.checkState(Keys::LineV) };
}

void MonthSettings::write(SettingsStore &settings) const
{
    settings.saveBoolean(Keys::MonthBlng, japaneseNames);
    // Check states, as the options window's boxes have always stored them.
    settings.saveCheckState(Keys::MonthMemo, monthMemoShown);
    settings.saveCheckState(Keys::NoCurrent, noCurrentTicked);
    settings.saveCheckState(Keys::LineH, horizontalLines);
    settings.saveCheckState(Keys::LineV, verticalLines);
    saveFontSpec(settings, Keys::MonthFontKeys, titleFont);
}

WeekDaySettings WeekDaySettings::read(const SettingsStore &settings)
{
    return { .weekStart = settings.weekStart(),
        .japaneseNames = settings.boolean(Keys::WDBlng),
        .font = loadFontSpec(settings, Keys::WeekDayFontKeys) };
}

void WeekDaySettings::write(SettingsStore &settings) const
{
    if (weekStart >= 0 && weekStart <= 6)
        settings.saveWholeNumber(Keys::WeekStart, weekStart);
    settings.saveBoolean(Keys::WDBlng, japaneseNames);
    saveFontSpec(settings, Keys::WeekDayFontKeys, font);
}

qint16 PrintSettings::offeredLayout(qint16 stored)
{
    return stored < 0 || stored > 2 ? 0 : stored;
}

void PrintSettings::writeYearLayout(SettingsStore &settings) const
{
    settings.saveWholeNumber(Keys::YearLayout, yearLayout);
}

PrintSettings PrintSettings::read(const SettingsStore &settings)
{
    PrintSettings print;
    // The page setup stores these as typed; they are read the way its preview
    // reads its boxes, so the page printed is the page previewed.
    print.marginTop = SettingText::typedWholeNumber(settings.text(Keys::MGTop));
    print.marginBottom = SettingText::typedWholeNumber(settings.text(Keys::MGBottom));
    print.marginLeft = SettingText::typedWholeNumber(settings.text(Keys::MGLeft));
    print.marginRight = SettingText::typedWholeNumber(settings.text(Keys::MGRight));
    print.pictureArea = SettingText::typedWholeNumber(settings.text(Keys::PicArea));
    print.layout = offeredLayout(SettingText::typedWholeNumber(settings.text(Keys::Layout)));
    print.yearLayout = static_cast<qint16>(std::clamp(settings.wholeNumber(Keys::YearLayout), -32768, 32767));
    return print;
}
