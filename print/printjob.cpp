// SPDX-License-Identifier: MIT
#include "print/printjob.h"

#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "print/drawingsurface.h"

#include <cmath>

int monthsPerPage(int layout)
{
    switch (layout) {
    case 1:
        return 2;
    case 2:
        return 12;
    default:
        return 1;
    }
}

int pageCount(int layout)
{
    return CalendarModel::MonthCount / monthsPerPage(layout);
}

bool isValidPageRange(double first, double last, int pages)
{
    if (first != std::floor(first) || last != std::floor(last))
        return false;
    return first >= 1 && first <= last && last <= pages;
}

MonthRange allMonths(const CalendarPeriod &period)
{
    return { period.firstDay, period.lastDay };
}

MonthRange monthsOfPages(const CalendarPeriod &period, int perPage, int firstPage, int lastPage)
{
    return { period.firstDay.addMonths((firstPage - 1) * perPage), period.firstDay.addMonths(lastPage * perPage - 1) };
}

QString monthRangeText(const MonthRange &range)
{
    return range.fromMonth.toString(QStringLiteral("yyyy/M")) + QStringLiteral(" から ")
        + range.toMonth.toString(QStringLiteral("yyyy/M")) + QStringLiteral(" まで印刷");
}

QString printingStatusText(const DrawingSurface &printer)
{
    return printer.port() + QStringLiteral("(") + printer.deviceName() + QStringLiteral(")で印刷中です。");
}

PrintJobResult printPages(DrawingSurface &printer, PageRenderer &renderer, PageParameters params,
    const MonthRange &range, int perPage, Messenger &messenger)
{
    PrintJobResult result;
    if (!range.fromMonth.isValid() || !range.toMonth.isValid()) {
        printer.killDoc();
        return result;
    }
    int first = 12 * range.fromMonth.year() + range.fromMonth.month();
    const int last = 12 * range.toMonth.year() + range.toMonth.month();
    bool pageFailed = false;
    while (first <= last) {
        // Month 0 of a year is December of the year before.
        const int year = first % 12 == 0 ? first / 12 - 1 : first / 12;
        const int monthOfYear = first % 12 == 0 ? 12 : first % 12;
        params.month = QDate(year, monthOfYear, 1);
        const bool drawn = renderer.drawPage(printer, params);
        first += perPage;
        if (!drawn) {
            pageFailed = true;
            break;
        }
        ++result.pagesDrawn;
    }
    if (pageFailed) {
        printer.killDoc();
        return result;
    }
    if (!printer.endDoc()) {
        messenger.showError(QStringLiteral("プリンターエラー") + QLatin1Char('\n') + printer.errorString());
        return result;
    }
    result.printed = true;
    return result;
}
