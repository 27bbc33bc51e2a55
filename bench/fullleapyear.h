// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"

// A full year of data: 12 month records with a picture and a two-line memo,
// and 366 days, each with both memo lines, Sundays marked.
inline CalendarModel fullLeapYear()
{
    CalendarModel model;
    model.fixPeriod(QDate(2024, 1, 1));
    for (int m = 0; m < 12; ++m)
        model.month(m) = MonthRecord { QStringLiteral("/home/user/写真/%1月.jpg").arg(m + 1),
            QStringLiteral("%1月のメモ, 二行目\n三行目").arg(m + 1) };
    for (QDate d = model.period().firstDay; d <= model.period().lastDay; d = d.addDays(1))
        *model.cellAt(d) = DayCell { static_cast<qint16>(d.dayOfWeek() == 7 ? -1 : 0), QStringLiteral("振替休日"),
            QStringLiteral("会議 %1").arg(d.day()) };
    return model;
}
