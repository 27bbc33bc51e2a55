// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>

#include <array>

// One day of the calendar: a holiday flag (any value other than 0 is a
// holiday; commands write -1 or 0) and two memo lines.
struct DayCell
{
    qint16 flag = 0;
    QString memo1;
    QString memo2;

    bool isHoliday() const { return flag != 0; }
    bool isBlank() const { return flag == 0 && memo1.isEmpty() && memo2.isEmpty(); }
    void clear() { *this = DayCell(); }
    bool operator==(const DayCell &other) const = default;
};

struct MonthRecord
{
    QString pictureFile;
    QString monthMemo;
    bool operator==(const MonthRecord &other) const = default;
};

// Twelve whole months from the first day of the start month.
struct CalendarPeriod
{
    QDate firstDay;
    QDate lastDay;

    static CalendarPeriod fromStartMonth(const QDate &anyDayOfStartMonth);
    // Whether the twelve months, their grids and every holiday window read
    // for them lie within the years 100 to 9999 that dates are written in.
    static bool fitsSupportedYears(const QDate &anyDayOfStartMonth);
    // The first and the last start month whose calendar fits them.
    static QDate firstSupportedStart();
    static QDate lastSupportedStart();
    bool contains(const QDate &date) const { return date >= firstDay && date <= lastDay; }
};

// The latest date on or before `date` whose weekday is `weekStart`
// (0 Sunday to 6 Saturday).
QDate weekStartOnOrBefore(const QDate &date, int weekStart);

// Weekday number with Sunday as 1 and Saturday as 7.
int weekdayNumber(const QDate &date);

// The calendar's program-wide data: the period, the week start, the day table
// and the month records.
class CalendarModel
{
public:
    static constexpr int DayCount = 400;
    static constexpr int MonthCount = 12;
    static constexpr int GridCellCount = 42;

    void fixPeriod(const QDate &startMonth);
    const CalendarPeriod &period() const { return m_period; }

    int weekStart() const { return m_weekStart; }
    // Moves firstCellDate with it: set it before the day table is filled.
    void setWeekStart(int weekStart);

    // The first day of the first month's grid: the week start on or before
    // the period's first day.
    QDate firstCellDate() const { return m_firstCellDate; }

    // Day table index of a date: days from firstCellDate; may lie outside 0..399.
    qint64 dayIndex(const QDate &date) const { return m_firstCellDate.daysTo(date); }
    DayCell &cell(int index) { return m_cells[static_cast<size_t>(index)]; }
    const DayCell &cell(int index) const { return m_cells[static_cast<size_t>(index)]; }
    // The cell of a date, or nullptr when the date has none.
    DayCell *cellAt(const QDate &date);
    const DayCell *cellAt(const QDate &date) const;
    void clearCells();

    // MonthRecord index of the month holding `date`; may lie outside 0..11.
    int monthIndex(const QDate &date) const;
    MonthRecord &month(int index) { return m_months[static_cast<size_t>(index)]; }
    const MonthRecord &month(int index) const { return m_months[static_cast<size_t>(index)]; }
    // First day of the month of tab k (1 to 12).
    QDate tabMonth(int tab) const { return m_period.firstDay.addMonths(tab - 1); }

private:
    CalendarPeriod m_period;
    int m_weekStart = 0;
    QDate m_firstCellDate;
    std::array<DayCell, DayCount> m_cells;
    std::array<MonthRecord, MonthCount> m_months;
};
