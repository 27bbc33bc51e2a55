// SPDX-License-Identifier: MIT
#include "holidays/ruledate.h"

#include <QTest>

class TestRuleDate : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void build_data();
    void build();
    void leadingNumber_data();
    void leadingNumber();
};

void TestRuleDate::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("one-digit month and day") << "2000/3/5" << QDate(2000, 3, 5);
    QTest::newRow("two-digit month and day") << "2000/03/05" << QDate(2000, 3, 5);
    QTest::newRow("short date form written back") << "1999/10/01" << QDate(1999, 10, 1);
    QTest::newRow("three-digit year") << "999/1/1" << QDate(999, 1, 1);
    QTest::newRow("surrounding blanks") << " 2000/1/2 " << QDate(2000, 1, 2);
    QTest::newRow("leap day") << "2000/2/29" << QDate(2000, 2, 29);
    QTest::newRow("29 February of a common year") << "1999/2/29" << QDate();
    QTest::newRow("31 April") << "2000/4/31" << QDate();
    QTest::newRow("month 13") << "2000/13/1" << QDate();
    QTest::newRow("day 0") << "2000/1/0" << QDate();
    QTest::newRow("two-digit year") << "99/10/10" << QDate();
    QTest::newRow("year 10000") << "10000/1/1" << QDate();
    QTest::newRow("three-digit day") << "2000/1/001" << QDate();
    QTest::newRow("dashes") << "2000-01-01" << QDate();
    QTest::newRow("letters") << "abcdefgh" << QDate();
    QTest::newRow("trailing text") << "2000/1/1x" << QDate();
    QTest::newRow("blank inside") << "2000/ 1/1" << QDate();
    QTest::newRow("sign") << "2000/+1/1" << QDate();
    QTest::newRow("full-width digits") << "２０００/1/1" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("four fields") << "2000/1/1/1" << QDate();
}

void TestRuleDate::parse()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const std::optional<QDate> parsed = RuleDate::parse(text);
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestRuleDate::build_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("plain") << 2000 << 5 << 4 << QDate(2000, 5, 4);
    QTest::newRow("month 13") << 1999 << 13 << 15 << QDate(2000, 1, 15);
    QTest::newRow("month 16") << 1999 << 16 << 1 << QDate(2000, 4, 1);
    QTest::newRow("month 0") << 2000 << 0 << 10 << QDate(1999, 12, 10);
    QTest::newRow("day 31 of a 30-day month") << 2000 << 4 << 31 << QDate(2000, 5, 1);
    QTest::newRow("day 31 of February, leap year") << 2000 << 2 << 31 << QDate(2000, 3, 2);
    QTest::newRow("day 31 of February, common year") << 2001 << 2 << 31 << QDate(2001, 3, 3);
    QTest::newRow("day 0") << 2000 << 3 << 0 << QDate(2000, 2, 29);
    QTest::newRow("day 0 of January") << 2000 << 1 << 0 << QDate(1999, 12, 31);
    QTest::newRow("large day") << 2000 << 1 << 366 << QDate(2000, 12, 31);
}

void TestRuleDate::build()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QDate, expected);
    QCOMPARE(RuleDate::build(year, month, day), expected);
}

void TestRuleDate::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("digits") << "15" << qint64(15);
    QTest::newRow("stops at slash") << "1/" << qint64(1);
    QTest::newRow("stops at letters") << "4Special" << qint64(4);
    QTest::newRow("leading blanks") << "  12x" << qint64(12);
    QTest::newRow("no digits") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("sign is no digit") << "-3" << qint64(0);
    QTest::newRow("saturates") << "99999999999999999999999" << qint64(1'000'000'000);
}

void TestRuleDate::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(RuleDate::leadingNumber(text), expected);
}

QTEST_GUILESS_MAIN(TestRuleDate)
#include "tst_ruledate.moc"
