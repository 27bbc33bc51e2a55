// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"
#include "ical/icalendarimport.h"

#include <QString>
#include <QStringList>

// The iCalendar tests' calendar: April 2027 to March 2028, weeks from Sunday.
inline CalendarModel emptyCalendar2027()
{
    CalendarModel model;
    model.fixPeriod(QDate(2027, 4, 1));
    model.setWeekStart(0);
    return model;
}

inline CalendarPeriod period2027()
{
    return CalendarPeriod::fromStartMonth(QDate(2027, 4, 1));
}

// "2027-05-03..2027-05-03 運動会" per occurrence, in the order read.
inline QStringList described(const IcsImport::ReadResult &result)
{
    QStringList lines;
    for (const IcsImport::Occurrence &occurrence : result.occurrences) {
        lines << occurrence.firstDay.toString(Qt::ISODate) + QStringLiteral("..")
                + occurrence.lastDay.toString(Qt::ISODate) + QLatin1Char(' ') + occurrence.summary;
    }
    return lines;
}

// "12 行目: DTSTART がありません (運動会)" per skipped event.
inline QStringList skips(const IcsImport::ReadResult &result)
{
    QStringList lines;
    for (const IcsImport::SkippedEvent &skipped : result.skipped)
        lines << IcsImport::skippedText(skipped);
    return lines;
}

inline QString icalFixture(const QString &name)
{
    return qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/tests/data/ical/") + name;
}
