// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class CalendarModel;
class HolidayClass;
class Messenger;
class SettingsStore;

// The question asked before the general holiday fill.
QString generalHolidayQuestion();
// The status text shown while a date is processed: "yy/m/d" and "を処理中です。".
QString generalHolidayStatusText(const QDate &date);

// What the fill tells when the rules gave no equinox day to some Marches or
// Septembers of the calendar (the first day of each such month, in order).
QString missingEquinoxMessage(const QList<QDate> &months);

// Makes every day of the calendar period a holiday (Sundays and rule holidays,
// memo line 1 from the holiday's name when memo line 1 is in use) or a working
// day, and empties memo line 2; then says once which Marches or Septembers got
// no equinox day from the rules. False when the user answered No; nothing changed then.
bool fillGeneralHolidays(CalendarModel &model, HolidayClass &engine, const SettingsStore &settings,
    Messenger &messenger, const std::function<void(const QString &)> &setStatusText,
    const std::function<void()> &refreshView);
