// SPDX-License-Identifier: MIT
#include "print/printrange.h"

#include "core/calendarmodel.h"
#include "core/settingsstore.h"

#include <algorithm>
#include <cmath>

namespace {
// Far beyond any calendar, near enough that month arithmetic cannot overflow.
constexpr double pageNumberLimit = 100000;

int wholePage(double page)
{
    return static_cast<int>(std::floor(std::clamp(page, -pageNumberLimit, pageNumberLimit)));
}
} // namespace

namespace PrintRange {

double pageNumber(const QString &text)
{
    return SettingText::leadingNumber(text);
}

QString tidyPageText(const QString &text)
{
    return QString::number(pageNumber(text), 'g', 15);
}

MonthRange monthsToPrint(const PrintChoice &choice, const CalendarPeriod &period)
{
    if (choice.allPages)
        return allMonths(period);
    return monthsOfPages(period, monthsPerPage(choice.layout), wholePage(pageNumber(choice.firstPageText)),
        wholePage(pageNumber(choice.lastPageText)));
}

bool rangeIsValid(const PrintChoice &choice)
{
    return choice.allPages
        || isValidPageRange(
            pageNumber(choice.firstPageText), pageNumber(choice.lastPageText), pageCount(choice.layout));
}

QString rangeError()
{
    return QStringLiteral("ページ指定の誤りです。");
}

} // namespace PrintRange
