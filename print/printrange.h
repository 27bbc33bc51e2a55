// SPDX-License-Identifier: MIT
#pragma once

#include "print/printjob.h"

#include <QString>

struct CalendarPeriod;

// What the print dialog has chosen, read from its controls.
struct PrintChoice
{
    bool allPages = true;
    QString firstPageText = QStringLiteral("1");
    QString lastPageText = QStringLiteral("1");
    // 0 one month a page, 1 two months, 2 the whole year.
    int layout = 0;
};

namespace PrintRange {
// The number a range box's text begins with, 0 for none.
double pageNumber(const QString &text);
// The text a range box shows once it loses the focus: its number, plainly.
QString tidyPageText(const QString &text);

// fromMonth and toMonth of the choice; for a range that will be refused
// still the months its numbers name, so the label shows what was typed.
MonthRange monthsToPrint(const PrintChoice &choice, const CalendarPeriod &period);
// Always true for all pages.
bool rangeIsValid(const PrintChoice &choice);
QString rangeError();
} // namespace PrintRange
