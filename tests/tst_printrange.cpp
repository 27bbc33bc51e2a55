// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "print/printrange.h"

#include <QTest>

class TestPrintRange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void monthsAndValidity_data();
    void monthsAndValidity();
    void tidyPageText_data();
    void tidyPageText();
};

void TestPrintRange::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestPrintRange::monthsAndValidity_data()
{
    QTest::addColumn<bool>("allPages");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QDate>("fromMonth");
    QTest::addColumn<QDate>("toMonth");
    QTest::addColumn<bool>("valid");
    // The period runs from April 1999 to March 2000.
    QTest::newRow("all pages ignore the boxes") << true << "5"
                                                << "3" << 0 << QDate(1999, 4, 1) << QDate(2000, 3, 31) << true;
    QTest::newRow("page 1 of one month a page") << false << "1"
                                                << "1" << 0 << QDate(1999, 4, 1) << QDate(1999, 4, 1) << true;
    QTest::newRow("page 1 of two months a page") << false << "1"
                                                 << "1" << 1 << QDate(1999, 4, 1) << QDate(1999, 5, 1) << true;
    QTest::newRow("the whole year on its one page") << false << "1"
                                                    << "1" << 2 << QDate(1999, 4, 1) << QDate(2000, 3, 1) << true;
    QTest::newRow("a second page of the whole year") << false << "1"
                                                     << "2" << 2 << QDate(1999, 4, 1) << QDate(2001, 3, 1) << false;
    QTest::newRow("last page of two months a page") << false << "6"
                                                    << "6" << 1 << QDate(2000, 2, 1) << QDate(2000, 3, 1) << true;
    QTest::newRow("reversed") << false << "3"
                              << "2" << 0 << QDate(1999, 6, 1) << QDate(1999, 5, 1) << false;
    QTest::newRow("page 0") << false << "0"
                            << "1" << 0 << QDate(1999, 3, 1) << QDate(1999, 4, 1) << false;
    QTest::newRow("page 13 of twelve") << false << "13"
                                       << "13" << 0 << QDate(2000, 4, 1) << QDate(2000, 4, 1) << false;
    QTest::newRow("leading number of a text") << false << "3abc"
                                              << "4" << 0 << QDate(1999, 6, 1) << QDate(1999, 7, 1) << true;
    QTest::newRow("half a page is refused, its months floored")
        << false << "1.5"
        << "2" << 0 << QDate(1999, 4, 1) << QDate(1999, 5, 1) << false;
    QTest::newRow("no number") << false << ""
                               << "1" << 0 << QDate(1999, 3, 1) << QDate(1999, 4, 1) << false;
}

void TestPrintRange::monthsAndValidity()
{
    QFETCH(bool, allPages);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, layout);
    QFETCH(QDate, fromMonth);
    QFETCH(QDate, toMonth);
    QFETCH(bool, valid);
    const PrintChoice choice { allPages, first, last, layout };
    const MonthRange range = PrintRange::monthsToPrint(choice, CalendarPeriod::fromStartMonth(QDate(1999, 4, 1)));
    QCOMPARE(range.fromMonth, fromMonth);
    QCOMPARE(range.toMonth, toMonth);
    QCOMPARE(PrintRange::rangeIsValid(choice), valid);
}

void TestPrintRange::tidyPageText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tidy");
    QTest::newRow("plain") << "3"
                           << "3";
    QTest::newRow("letters after the number") << "3abc"
                                              << "3";
    QTest::newRow("blanks and a plus") << "  +4"
                                       << "4";
    QTest::newRow("trailing zeros") << "1.50"
                                    << "1.5";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("letters only") << "abc"
                                  << "0";
}

void TestPrintRange::tidyPageText()
{
    QFETCH(QString, text);
    QFETCH(QString, tidy);
    QCOMPARE(PrintRange::tidyPageText(text), tidy);
}

QTEST_GUILESS_MAIN(TestPrintRange)
#include "tst_printrange.moc"
