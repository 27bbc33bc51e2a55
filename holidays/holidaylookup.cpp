// SPDX-License-Identifier: MIT
#include "holidays/holidaylookup.h"

#include "core/calendarmodel.h"
#include "core/settingsgroups.h"
#include "holidays/holidayclass.h"

QString shortDateText(const QDate &date)
{
    // Written by hand: every lookup of the month view and the printout passes here.
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
        return date.toString(u"yyyy/MM/dd");
    const auto digit = [](int value) { return QChar(u'0' + value); };
    const int year = date.year();
    const QChar text[] = { digit(year / 1000), digit(year / 100 % 10), digit(year / 10 % 10), digit(year % 10), u'/',
        digit(date.month() / 10), digit(date.month() % 10), u'/', digit(date.day() / 10), digit(date.day() % 10) };
    return QString(text, 10);
}

bool holidayOf(HolidayClass &engine, const QDate &date, QString *name)
{
    QString holidayName;
    const bool result = engine.IsHoliday(shortDateText(date), holidayName);
    if (name != nullptr)
        *name = holidayName;
    return result;
}

qint32 dayColor(const QDate &date, const CalendarModel &model, const DayColours &colours, HolidayClass &engine)
{
    // A date without a cell has no flag of the user's: it counts as a working day.
    const DayCell *cell = model.cellAt(date);
    const qint16 flag = cell != nullptr ? cell->flag : 0;
    if (colours.holidayColourMarking && flag != 0)
        return colours.holidayColour;
    if (holidayOf(engine, date) || weekdayNumber(date) == 1)
        return colours.sundayColour;
    if (weekdayNumber(date) == 7)
        return colours.saturdayColour;
    return colours.weekdayColour;
}
