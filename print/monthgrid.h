// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>

class CalendarModel;
class DrawingSurface;
class HolidayClass;
class Messenger;
struct MonthGridSettings;

// The left edge at which a text of the given width stands centred between a and b.
double centredLeft(double a, double b, double width);

// What one month grid draws from: the calendar, its holidays and the settings.
struct MonthGridContext
{
    const CalendarModel &model;
    HolidayClass &holidays;
    const MonthGridSettings &settings;
    Messenger &messenger;
};

// Draws one month (title, weekday header, 42 days with memo lines and holiday
// circles, grid lines, month memo) into the rectangle, in surface units.
// yearLayout: 0 no year, 1 before the month name, 2 after it, 3 drawn by the page.
// scale multiplies every font size (1 on the printer).
// False when the job must stop: the rows have no room (the message has been
// shown) or the printer side has failed.
bool drawMonthGrid(DrawingSurface &surface, const MonthGridContext &context, double left, double top, double right,
    double bottom, const QDate &month, int yearLayout, double scale);

// The title of a month: "4月" or "April", with the year before or after it.
QString monthTitle(const QDate &month, bool japanese, int yearLayout);
