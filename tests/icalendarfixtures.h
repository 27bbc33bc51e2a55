// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"

#include <QString>

// The iCalendar tests' calendar: April 2027 to March 2028, weeks from Sunday.
inline CalendarModel emptyCalendar2027()
{
    CalendarModel model;
    model.fixPeriod(QDate(2027, 4, 1));
    model.setWeekStart(0);
    return model;
}

inline QString icalFixture(const QString &name)
{
    return qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/tests/data/ical/") + name;
}
