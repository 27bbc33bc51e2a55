// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"

#include <QTest>

class TestCalendarModel : public QObject
{
    Q_OBJECT

private slots:
    void period_data();
    void period();
    void firstCellDate_data();
    void firstCellDate();
    void everyGridCellFitsTheTable();
    void indexRules();
    void anyNonZeroFlagIsAHoliday();
};

void TestCalendarModel::period_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("lastDay");
    QTest::newRow("April 2000") << QDate(2000, 4, 1) << QDate(2001, 3, 31);
    QTest::newRow("January") << QDate(2027, 1, 1) << QDate(2027, 12, 31);
    QTest::newRow("February 2000") << QDate(2000, 2, 1) << QDate(2001, 1, 31);
    QTest::newRow("mid-month text") << QDate(2000, 2, 17) << QDate(2001, 1, 31);
}

void TestCalendarModel::period()
{
    QFETCH(QDate, start);
    QFETCH(QDate, lastDay);
    CalendarModel model;
    model.fixPeriod(start);
    QCOMPARE(model.period().firstDay, QDate(start.year(), start.month(), 1));
    QCOMPARE(model.period().lastDay, lastDay);
}

void TestCalendarModel::firstCellDate_data()
{
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<QDate>("expected");
    // 2000-10-01 is a Sunday.
    QTest::newRow("Sunday, week from Sunday") << QDate(2000, 10, 1) << 0 << QDate(2000, 10, 1);
    QTest::newRow("Sunday, week from Monday") << QDate(2000, 10, 1) << 1 << QDate(2000, 9, 25);
    QTest::newRow("Saturday start, week from Saturday") << QDate(2000, 4, 1) << 6 << QDate(2000, 4, 1);
    QTest::newRow("Friday 1996-03-01, week from Saturday") << QDate(1996, 3, 1) << 6 << QDate(1996, 2, 24);
    QTest::newRow("out of range counts as Sunday") << QDate(2000, 10, 1) << 7 << QDate(2000, 10, 1);
}

void TestCalendarModel::firstCellDate()
{
    QFETCH(QDate, firstDay);
    QFETCH(int, weekStart);
    QFETCH(QDate, expected);
    CalendarModel model;
    model.setWeekStart(weekStart);
    model.fixPeriod(firstDay);
    QCOMPARE(model.firstCellDate(), expected);
    QVERIFY(model.firstCellDate().daysTo(firstDay) <= 6);
    // The week start given after the period moves the grid's first date too.
    CalendarModel weekStartAfter;
    weekStartAfter.fixPeriod(firstDay);
    weekStartAfter.setWeekStart(weekStart);
    QCOMPARE(weekStartAfter.firstCellDate(), expected);
}

void TestCalendarModel::everyGridCellFitsTheTable()
{
    int largest = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int year : { 1996, 1999, 2000, 2024, 2027 }) {
            for (int weekStart = 0; weekStart <= 6; ++weekStart) {
                CalendarModel model;
                model.setWeekStart(weekStart);
                model.fixPeriod(QDate(year, month, 1));
                for (int tab = 1; tab <= 12; ++tab) {
                    const QDate gridStart = weekStartOnOrBefore(model.tabMonth(tab), weekStart);
                    const qint64 last = model.dayIndex(gridStart.addDays(CalendarModel::GridCellCount - 1));
                    QVERIFY(model.dayIndex(gridStart) >= 0);
                    QVERIFY(last < CalendarModel::DayCount);
                    largest = std::max(largest, static_cast<int>(last));
                }
            }
        }
    }
    QCOMPARE(largest, 384);
    CalendarModel march1996;
    march1996.setWeekStart(6);
    march1996.fixPeriod(QDate(1996, 3, 1));
    QCOMPARE(march1996.dayIndex(weekStartOnOrBefore(march1996.tabMonth(12), 6).addDays(41)), 384);
}

void TestCalendarModel::indexRules()
{
    CalendarModel model;
    model.fixPeriod(QDate(2000, 4, 1));
    QCOMPARE(model.firstCellDate(), QDate(2000, 3, 26));
    QCOMPARE(model.dayIndex(QDate(2000, 4, 1)), 6);
    QCOMPARE(model.cellAt(QDate(2000, 3, 25)), nullptr);
    QVERIFY(model.cellAt(QDate(2000, 3, 26)) == &model.cell(0));
    QCOMPARE(model.monthIndex(QDate(2000, 4, 30)), 0);
    QCOMPARE(model.monthIndex(QDate(2001, 3, 1)), 11);
    QCOMPARE(model.monthIndex(QDate(2001, 4, 1)), 12);
    // Years a damaged file may hold stay outside the twelve months.
    QVERIFY(model.monthIndex(QDate(200099999, 1, 1)) > 11);
    QVERIFY(model.monthIndex(QDate(-200099999, 1, 1)) < 0);
    QCOMPARE(model.tabMonth(12), QDate(2001, 3, 1));
}

void TestCalendarModel::anyNonZeroFlagIsAHoliday()
{
    DayCell cell;
    QVERIFY(!cell.isHoliday());
    QVERIFY(cell.isBlank());
    cell.flag = 1;
    QVERIFY(cell.isHoliday());
    QVERIFY(!cell.isBlank());
    cell.clear();
    QVERIFY(cell.isBlank());
}

QTEST_APPLESS_MAIN(TestCalendarModel)
#include "tst_calendarmodel.moc"
