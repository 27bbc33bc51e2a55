// SPDX-License-Identifier: MIT
#include "core/settingsgroups.h"

#include "core/fonttext.h"
#include "core/settingsstore.h"

#include <algorithm>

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
        .koyomi = { settings.boolean(Keys::Rokuyo), settings.boolean(Keys::Kyureki), settings.boolean(Keys::Sekki) } };
}

HolidaySettings HolidaySettings::read(const SettingsStore &settings)
{
    return { .colourMarking = settings.boolean(Keys::Holiday1),
        .circles = settings.boolean(Keys::Holiday2),
        .circleFitsNumber = settings.boolean(Keys::MaruFit),
        .colour = settings.colour(Keys::HolColor) };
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

WeekDaySettings WeekDaySettings::read(const SettingsStore &settings)
{
    return { .weekStart = settings.weekStart(),
        .japaneseNames = settings.boolean(Keys::WDBlng),
        .font = loadFontSpec(settings, Keys::WeekDayFontKeys) };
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
    print.layout = SettingText::typedWholeNumber(settings.text(Keys::Layout));
    // A layout the page setup does not offer is shown there as the first one.
    if (print.layout < 0 || print.layout > 2)
        print.layout = 0;
    print.yearLayout = static_cast<qint16>(std::clamp(settings.wholeNumber(Keys::YearLayout), -32768, 32767));
    return print;
}
