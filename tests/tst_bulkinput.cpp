// SPDX-License-Identifier: MIT
#include "core/bulkinput.h"

#include <QTest>

class TestBulkInput : public QObject
{
    Q_OBJECT

private slots:
    void weekOfMonth_data();
    void weekOfMonth();
};

void TestBulkInput::weekOfMonth_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("week");
    QTest::newRow("1st") << 1 << 1;
    QTest::newRow("7th") << 7 << 1;
    QTest::newRow("8th") << 8 << 2;
    QTest::newRow("21st") << 21 << 3;
    QTest::newRow("22nd") << 22 << 4;
    QTest::newRow("28th") << 28 << 4;
    QTest::newRow("29th") << 29 << 5;
    QTest::newRow("31st") << 31 << 5;
}

void TestBulkInput::weekOfMonth()
{
    QFETCH(int, day);
    QFETCH(int, week);
    QCOMPARE(BulkInput::weekOfMonth(day), week);
}

QTEST_GUILESS_MAIN(TestBulkInput)
#include "tst_bulkinput.moc"
