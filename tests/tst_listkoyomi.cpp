// SPDX-License-Identifier: MIT
#include "koyomi/koyomi.h"
#include "koyomi/listkoyomi.h"

#include <QTest>

namespace {
struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

RunResult run(const QStringList &arguments)
{
    static const KoyomiCalendar calendar;
    RunResult result;
    QByteArray outBytes;
    QByteArray errBytes;
    {
        QTextStream out(&outBytes);
        QTextStream err(&errBytes);
        result.exitCode = runListKoyomi(arguments, calendar, out, err);
    }
    result.out = QString::fromUtf8(outBytes);
    result.err = QString::fromUtf8(errBytes);
    return result;
}
} // namespace

class TestListKoyomi : public QObject
{
    Q_OBJECT

private slots:
    void badArguments_data();
    void badArguments();
    void lines_data();
    void lines();
    void oneLinePerDay();
};

void TestListKoyomi::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one date") << QStringList { "2025-01-01" };
    QTest::newRow("three") << QStringList { "2025-01-01", "2025-01-02", "2025-01-03" };
    QTest::newRow("reversed") << QStringList { "2025-01-02", "2025-01-01" };
    QTest::newRow("no such day") << QStringList { "2025-02-29", "2025-03-01" };
    QTest::newRow("slashes") << QStringList { "2025/01/01", "2025/01/02" };
    QTest::newRow("short year") << QStringList { "25-01-01", "25-01-02" };
    QTest::newRow("before 0100") << QStringList { "0099-12-31", "0100-01-01" };
    QTest::newRow("option") << QStringList { "2025-01-01", "--rules" };
    QTest::newRow("full before the dates") << QStringList { "--full", "2025-01-01", "2025-01-02" };
    QTest::newRow("full twice") << QStringList { "2025-01-01", "2025-01-02", "--full", "--full" };
    QTest::newRow("another option") << QStringList { "2025-01-01", "2025-01-02", "--rules" };
}

void TestListKoyomi::badArguments()
{
    QFETCH(QStringList, arguments);
    const RunResult result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(result.err, listKoyomiUsage() + u'\n');
}

void TestListKoyomi::lines_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("full");
    QTest::newRow("plain days") << "2025-01-01"
                                << "2025-01-02"
                                << "2025-01-01\t12月2日\t先勝\t\n2025-01-02\t12月3日\t友引\t\n"
                                << false;
    QTest::newRow("a term") << "2025-02-03"
                            << "2025-02-03"
                            << "2025-02-03\t1月6日\t赤口\t立春\n"
                            << false;
    QTest::newRow("a leap month") << "2033-12-21"
                                  << "2033-12-22"
                                  << "2033-12-21\t11月30日\t仏滅\t冬至\n2033-12-22\t閏11月1日\t大安\t\n"
                                  << false;
    QTest::newRow("before the span") << "1899-12-31"
                                     << "1900-01-01"
                                     << "1899-12-31\t-\t-\t-\n1900-01-01\t12月1日\t赤口\t\n"
                                     << false;
    QTest::newRow("after the span") << "2199-12-31"
                                    << "2200-01-01"
                                    << "2199-12-31\t11月14日\t赤口\t\n2200-01-01\t-\t-\t-\n"
                                    << false;
    QTest::newRow("far outside") << "0100-01-01"
                                 << "0100-01-01"
                                 << "0100-01-01\t-\t-\t-\n"
                                 << false;
    QTest::newRow("full: the published 雑節 and moons")
        << "2025-06-10"
        << "2025-06-11"
        << "2025-06-10\t5月15日\t先勝\t\t\t\n2025-06-11\t5月16日\t友引\t\t入梅\t満月\n"
        << true;
    QTest::newRow("full: two 雑節 on one day") << "2025-07-19"
                                               << "2025-07-19"
                                               << "2025-07-19\t6月25日\t赤口\t\t土用入り・土用の丑\t\n"
                                               << true;
    QTest::newRow("full: 節分") << "2025-02-02"
                                << "2025-02-02"
                                << "2025-02-02\t1月5日\t大安\t\t節分\t\n"
                                << true;
    QTest::newRow("full: a term") << "2024-01-20"
                                  << "2024-01-20"
                                  << "2024-01-20\t12月10日\t先負\t大寒\t\t\n"
                                  << true;
    QTest::newRow("full: 雑節 and a phase") << "2024-01-26"
                                            << "2024-01-26"
                                            << "2024-01-26\t12月16日\t先負\t\t土用の丑\t満月\n"
                                            << true;
    QTest::newRow("full: outside the span") << "2199-12-31"
                                            << "2200-01-01"
                                            << "2199-12-31\t11月14日\t赤口\t\t\t\n2200-01-01\t-\t-\t-\t-\t-\n"
                                            << true;
}

void TestListKoyomi::lines()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    QFETCH(bool, full);
    const RunResult result = run(full ? QStringList { from, to, "--full" } : QStringList { from, to });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, expected);
    QVERIFY(result.err.isEmpty());
}

void TestListKoyomi::oneLinePerDay()
{
    const RunResult result = run({ "2024-01-01", "2024-12-31" });
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 366);
    int terms = 0;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 4);
        if (!fields[3].isEmpty())
            ++terms;
    }
    QCOMPARE(terms, 24);
    QVERIFY(lines.last().startsWith("2024-12-31\t"));
}

QTEST_GUILESS_MAIN(TestListKoyomi)
#include "tst_listkoyomi.moc"
