// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>

class CalendarModel;
class HolidayClass;
struct DayColours;

// The date in the form that holidayOf hands to the engine.
QString shortDateText(const QDate &date);

// Whether a rule of the holiday file marks the date, and its name. Sundays are
// holidays here only when a rule marks them.
bool holidayOf(HolidayClass &engine, const QDate &date, QString *name = nullptr);

// The colour of a day's number: holiday, Sunday, Saturday or weekday colour.
qint32 dayColor(const QDate &date, const CalendarModel &model, const DayColours &colours, HolidayClass &engine);
