// SPDX-License-Identifier: MIT
#include "calendarmodel.h"

CalendarPeriod CalendarPeriod::fromStartMonth(const QDate &anyDayOfStartMonth)
{
    CalendarPeriod period;
    period.firstDay = QDate(anyDayOfStartMonth.year(), anyDayOfStartMonth.month(), 1);
    period.lastDay = period.firstDay.addMonths(12).addDays(-1);
    return period;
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
    m_firstCellDate = computeFirstCellDate();
}

void CalendarModel::setWeekStart(int weekStart)
{
    m_weekStart = (weekStart < 0 || weekStart > 6) ? 0 : weekStart;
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
    return (12 * date.year() + date.month()) - (12 * m_period.firstDay.year() + m_period.firstDay.month());
}
