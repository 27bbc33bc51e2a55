// SPDX-License-Identifier: MIT
#pragma once

#include "print/pagerenderer.h"

#include <QDate>
#include <QString>

class DrawingSurface;
class Messenger;
struct CalendarPeriod;

// Months per page of a layout: 1, 2 or 12 (1 for an unknown layout).
int monthsPerPage(int layout);
// Pages of the twelve-month calendar: 12, 6 or 1.
int pageCount(int layout);

// A page range typed by the user: whole numbers, 1 <= first <= last <= pages.
// Numbers below 1 or with a fraction are refused too, so that nothing
// outside the calendar is printed.
bool isValidPageRange(double first, double last, int pages);

// The months of pages first to last: fromMonth the first day of the first
// month, toMonth a day of the last month.
struct MonthRange
{
    QDate fromMonth;
    QDate toMonth;
};
MonthRange allMonths(const CalendarPeriod &period);
MonthRange monthsOfPages(const CalendarPeriod &period, int perPage, int firstPage, int lastPage);
// "1999/4 から 2000/3 まで印刷"
QString monthRangeText(const MonthRange &range);
// "PORT(DEVICE)で印刷中です。"
QString printingStatusText(const DrawingSurface &printer);

struct PrintJobResult
{
    // The job was ended and handed over (false: cancelled or failed to finish).
    bool printed = false;
    int pagesDrawn = 0;
};

// The print loop of the dialog and the command line: draws the pages of the
// months fromMonth to toMonth, perPage months apart (December across a year
// end included), then EndDoc; when a page fails, KillDoc and nothing is
// printed. A failing EndDoc (the PDF could not be written) is reported as
// "プリンターエラー" with the reason.
PrintJobResult printPages(DrawingSurface &printer, PageRenderer &renderer, PageParameters params,
    const MonthRange &range, int perPage, Messenger &messenger);
