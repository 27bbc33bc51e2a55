// SPDX-License-Identifier: MIT
#include "print/printsettings.h"

#include "core/fonttext.h"
#include "core/settingsstore.h"

namespace {
qint16 shortNumber(const SettingsStore &settings, const SettingKey &key)
{
    return static_cast<qint16>(std::clamp(settings.wholeNumber(key), -32768, 32767));
}

} // namespace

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
    print.yearLayout = shortNumber(settings, Keys::YearLayout);
    return print;
}

MonthGridSettings MonthGridSettings::read(const SettingsStore &settings)
{
    MonthGridSettings grid;
    grid.titleFont = loadFontSpec(settings, Keys::MonthFontKeys);
    grid.weekdayFont = loadFontSpec(settings, Keys::WeekDayFontKeys);
    grid.dayFont = loadFontSpec(settings, Keys::DayFontKeys);
    grid.memoFont = loadFontSpec(settings, Keys::MemoFontKeys);
    grid.japaneseMonthNames = settings.boolean(Keys::MonthBlng);
    grid.japaneseWeekdayNames = settings.boolean(Keys::WDBlng);
    grid.noCurrent = settings.wholeNumber(Keys::NoCurrent);
    grid.horizontalLines = settings.checkState(Keys::LineH);
    grid.verticalLines = settings.checkState(Keys::LineV);
    grid.weekStart = settings.weekStart();
    grid.sundayColour = settings.colour(Keys::SunColor);
    grid.saturdayColour = settings.colour(Keys::SatColor);
    grid.weekdayColour = settings.colour(Keys::DayColor);
    grid.memo1Shown = settings.boolean(Keys::Memo1Flag);
    grid.memo2Shown = settings.boolean(Keys::Memo2Flag);
    grid.monthMemoShown = settings.boolean(Keys::MonthMemo);
    grid.holidayCircles = settings.boolean(Keys::Holiday2);
    grid.circleFitsNumber = settings.boolean(Keys::MaruFit);
    grid.koyomi = KoyomiShown::read(settings);
    return grid;
}

DayColours dayColoursFrom(const SettingsStore &settings)
{
    DayColours colours;
    colours.holidayColourMarking = settings.boolean(Keys::Holiday1);
    colours.holidayColour = settings.colour(Keys::HolColor);
    colours.sundayColour = settings.colour(Keys::SunColor);
    colours.saturdayColour = settings.colour(Keys::SatColor);
    colours.weekdayColour = settings.colour(Keys::DayColor);
    return colours;
}
