// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"

#include <algorithm>
#include <limits>

CalendarPeriod CalendarPeriod::fromStartMonth(const QDate &anyDayOfStartMonth)
{
    CalendarPeriod period;
    period.firstDay = QDate(anyDayOfStartMonth.year(), anyDayOfStartMonth.month(), 1);
    period.lastDay = period.firstDay.addMonths(12).addDays(-1);
    return period;
}

bool CalendarPeriod::fitsSupportedYears(const QDate &anyDayOfStartMonth)
{
    if (!anyDayOfStartMonth.isValid())
        return false;
    const CalendarPeriod period = fromStartMonth(anyDayOfStartMonth);
    // The first grid starts up to six days before the first day; the holiday
    // window of its first lookup starts on the first of the month before that.
    const QDate earliest = period.firstDay.addMonths(-2);
    // The last grid ends up to two weeks after the last day; a window is 500 days.
    const QDate latestLookup = period.lastDay.addDays(14);
    const QDate latestWindowEnd = QDate(latestLookup.year(), latestLookup.month(), 1).addMonths(-1).addDays(499);
    return earliest >= QDate(100, 1, 1) && latestWindowEnd <= QDate(9999, 12, 31);
}

QDate CalendarPeriod::firstSupportedStart()
{
    QDate month(100, 1, 1);
    while (!fitsSupportedYears(month))
        month = month.addMonths(1);
    return month;
}

QDate CalendarPeriod::lastSupportedStart()
{
    QDate month(9999, 12, 1);
    while (!fitsSupportedYears(month))
        month = month.addMonths(-1);
    return month;
}

int weekdayNumber(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

QDate weekStartOnOrBefore(const QDate &date, int weekStart)
{
    QDate d = date.addDays(-weekdayNumber(date) + 1 + weekStart);
    if (d > date)
        d = d.addDays(-7);
    return d;
}

void CalendarModel::fixPeriod(const QDate &startMonth)
{
    m_period = CalendarPeriod::fromStartMonth(startMonth);
    m_firstCellDate = weekStartOnOrBefore(m_period.firstDay, m_weekStart);
}

void CalendarModel::setWeekStart(int weekStart)
{
    m_weekStart = (weekStart < 0 || weekStart > 6) ? 0 : weekStart;
    m_firstCellDate = weekStartOnOrBefore(m_period.firstDay, m_weekStart);
}

DayCell *CalendarModel::cellAt(const QDate &date)
{
    const qint64 index = dayIndex(date);
    if (index < 0 || index >= DayCount)
        return nullptr;
    return &m_cells[static_cast<size_t>(index)];
}

const DayCell *CalendarModel::cellAt(const QDate &date) const
{
    return const_cast<CalendarModel *>(this)->cellAt(date);
}

void CalendarModel::clearCells()
{
    for (DayCell &c : m_cells)
        c.clear();
}

int CalendarModel::monthIndex(const QDate &date) const
{
    // A damaged file may name a year in the millions: count in 64 bits.
    const qint64 index = (12 * qint64(date.year()) + date.month())
        - (12 * qint64(m_period.firstDay.year()) + m_period.firstDay.month());
    return static_cast<int>(
        std::clamp<qint64>(index, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
