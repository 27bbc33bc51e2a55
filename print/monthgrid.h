// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>

class CalendarModel;
class DrawingSurface;
class HolidayClass;
class KoyomiCalendar;
class KoyomiNotes;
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
    // Asked only while an old-calendar item is turned on.
    const KoyomiCalendar *koyomi = nullptr;
    // Where a print command hears what the old calendar left out, and the
    // page layout (0 to 2) its note names.
    KoyomiNotes *notes = nullptr;
    int pageLayout = 0;
};

// The heights of the text lines a month grid stacks from its top down, in
// surface units, measured in the grid's fonts at one font scale. This is the
// one place where the grid's lines are counted: a further line in the day
// cells adds its height to the row here, and the fonts' fit follows.
struct MonthGridLines
{
    // The title line, first in the face that places it (one such line is left
    // blank above the title), then in the title font.
    double titlePlacing = 0;
    double title = 0;
    // One weekday line: the names stand between one blank line above and two below.
    double weekday = 0;
    // One row: the day number's line at the top, and the memo lines in use
    // stacked on the cell's bottom (line 1 stands two memo lines up).
    double dayNumber = 0;
    double memoLines = 0;

    double headerHeight() const { return titlePlacing + title + 3 * weekday; }
    double rowNeed() const { return dayNumber + memoLines; }
    // The six rows take 0.9 of the height below the header.
    double rowHeight(double gridHeight) const { return 0.9 * (gridHeight - headerHeight()) / 6; }
    MonthGridLines scaled(double factor) const
    {
        return { titlePlacing * factor, title * factor, weekday * factor, dayNumber * factor, memoLines * factor };
    }
    bool fitIn(double gridHeight) const
    {
        const double rowH = rowHeight(gridHeight);
        // A hundredth of a twip is rounding, not overlap.
        return rowH >= 1 && rowH + 0.01 >= rowNeed();
    }
};

// How a month grid's fonts fit its rectangle.
struct MonthGridFit
{
    // The common factor for the grid's four fonts, on top of the page's scale:
    // 1 when the text fits as set; below 1 where it had to shrink, but never
    // so far that the day numbers get smaller than MinimumDayPoints.
    double fontFactor = 1;
    // False when the text does not fit even at the smallest factor.
    bool fits = true;
    // The row height at that factor, in the paper's twips.
    double rowHeight = 0;
};

inline constexpr double MinimumDayPoints = 4;

// The lines of the month's grid with its fonts at fontScale times their size.
MonthGridLines measureMonthGridLines(
    DrawingSurface &surface, const MonthGridContext &context, const QDate &month, int yearLayout, double fontScale);
// The font factor that lets the month's text fit between top and bottom,
// worked out for the paper: on the preview (scale below 1) the same as there.
MonthGridFit fitMonthGrid(DrawingSurface &surface, const MonthGridContext &context, double top, double bottom,
    const QDate &month, int yearLayout, double scale);

// Draws one month (title, weekday header, 42 days with memo lines and holiday
// circles, grid lines, month memo) into the rectangle, in surface units.
// yearLayout: 0 no year, 1 before the month name, 2 after it, 3 drawn by the page.
// scale multiplies every font size (1 on the printer); where the text does not
// fit, the grid's fonts shrink further by one common factor (fitMonthGrid).
// False when the job must stop: the text does not fit even then (the message
// has been shown) or the printer side has failed.
bool drawMonthGrid(DrawingSurface &surface, const MonthGridContext &context, double left, double top, double right,
    double bottom, const QDate &month, int yearLayout, double scale);

// The title of a month: "4月" or "April", with the year before or after it.
QString monthTitle(const QDate &month, bool japanese, int yearLayout);
