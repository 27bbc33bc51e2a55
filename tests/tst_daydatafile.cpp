// SPDX-License-Identifier: MIT
#include "calendarmodel.h"
#include "daydatafile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray cp932(const char *utf8)
{
    return DayDataText::encode(QString::fromUtf8(utf8));
}

QByteArray emptyMonths(int year, int month)
{
    QByteArray out;
    QDate d(year, month, 1);
    for (int i = 0; i < 12; ++i, d = d.addMonths(1))
        out += "0,#" + d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "#,\"\",\"\",0\r\n";
    return out;
}

CalendarModel april2000()
{
    CalendarModel model;
    model.fixPeriod(QDate(2000, 4, 1));
    return model;
}
} // namespace

class TestDayDataFile : public QObject
{
    Q_OBJECT

private slots:
    void emptyCalendarIsTwelveMonthRecords();
    void fileOfThePeriodRoundTripsByteForByte();
    void leadingGridDayLoadsButIsNotWritten();
    void recordRules();
    void awkwardTextsRoundTrip_data();
    void awkwardTextsRoundTrip();
    void unmappableCharactersAreKept();
    void damagedInputIsSkipped_data();
    void damagedInputIsSkipped();
    void arbitraryBytesNeverCrash();
    void missingFileGivesClearedTable();
    void failedSaveKeepsPreviousFile();
};

void TestDayDataFile::emptyCalendarIsTwelveMonthRecords()
{
    const CalendarModel model = april2000();
    QCOMPARE(writeDayData(model), emptyMonths(2000, 4));
}

void TestDayDataFile::fileOfThePeriodRoundTripsByteForByte()
{
    QByteArray file = "0,#2000-04-01#,\"" + cp932("C:\\写真\\さくら.bmp") + "\",\"" + cp932("お花見") + "\",0\r\n";
    file += emptyMonths(2000, 5).left(emptyMonths(2000, 5).size() - emptyMonths(2001, 4).split('\n')[0].size() - 1);
    // The example of the file format, then a holiday with no memo and a working day with memo 2.
    file += "1,#2000-04-29#,\"" + cp932("休み") + "\",\"\",-1\r\n";
    file += "1,#2000-05-02#,\"\",\"" + cp932("会議") + "\",0\r\n";
    file += "1,#2000-05-03#,\"\",\"\",-1\r\n";
    file += "1,#2001-03-31#,\"" + cp932("年度末, 締め") + "\",\"\",0\r\n";
    CalendarModel model = april2000();
    const DayDataReadResult read = readDayData(model, file);
    QCOMPARE(read.recordsSkipped, 0);
    QCOMPARE(model.month(0).pictureFile, QStringLiteral("C:\\写真\\さくら.bmp"));
    QCOMPARE(model.cellAt(QDate(2000, 4, 29))->flag, qint16(-1));
    QCOMPARE(model.cellAt(QDate(2001, 3, 31))->memo1, QStringLiteral("年度末, 締め"));
    QCOMPARE(writeDayData(model), file);
}

void TestDayDataFile::leadingGridDayLoadsButIsNotWritten()
{
    // 2000-03-26 is cell 0 of the April 2000 grid, before the period.
    QByteArray file = emptyMonths(2000, 4) + "1,#2000-03-26#,\"x\",\"\",-1\r\n";
    CalendarModel model = april2000();
    readDayData(model, file);
    QCOMPARE(model.cell(0).memo1, QStringLiteral("x"));
    QCOMPARE(model.cell(0).flag, qint16(-1));
    QCOMPARE(writeDayData(model), emptyMonths(2000, 4));
}

void TestDayDataFile::recordRules()
{
    QByteArray file;
    file += "0,#2000-06-17#,\"june.jpg\",\"\",0\r\n"; // any day of a month counts for it
    file += "0,#2001-04-01#,\"late.jpg\",\"\",0\r\n"; // thirteenth month: ignored
    file += "0,#2000-03-01#,\"early.jpg\",\"\",0\r\n"; // before the period: ignored
    file += "1,#2000-04-10#,\"first\",\"\",-1\r\n";
    file += "1,#2000-04-10#,\"second\",\"\",0\r\n"; // a later record replaces an earlier one
    file += "5,#2000-04-11#,\"kind 5\",\"\",1\r\n"; // any kind but 0 is a day; flag kept as read
    file += "1,#1999-01-01#,\"far\",\"\",-1\r\n"; // outside the 400 cells
    file += "1,2000-04-12,unquoted memo,plain,-1"; // unquoted texts, no final line end
    CalendarModel model = april2000();
    const DayDataReadResult read = readDayData(model, file);
    QCOMPARE(read.recordsSkipped, 0);
    QCOMPARE(model.month(2).pictureFile, QStringLiteral("june.jpg"));
    for (int i = 0; i < 12; ++i)
        QVERIFY(i == 2 || model.month(i).pictureFile.isEmpty());
    QCOMPARE(model.cellAt(QDate(2000, 4, 10))->memo1, QStringLiteral("second"));
    QCOMPARE(model.cellAt(QDate(2000, 4, 10))->flag, qint16(0));
    QCOMPARE(model.cellAt(QDate(2000, 4, 11))->flag, qint16(1));
    QCOMPARE(model.cellAt(QDate(2000, 4, 12))->memo1, QStringLiteral("unquoted memo"));
    QCOMPARE(model.cellAt(QDate(2000, 4, 12))->memo2, QStringLiteral("plain"));
    QVERIFY(model.cellAt(QDate(2000, 4, 12))->isHoliday());
}

void TestDayDataFile::awkwardTextsRoundTrip_data()
{
    QTest::addColumn<QString>("memo");
    QTest::newRow("comma") << QStringLiteral("会議, 10時");
    QTest::newRow("quote") << QStringLiteral("「\"特別\"」の日");
    QTest::newRow("only quotes") << QStringLiteral("\"\"");
    QTest::newRow("line breaks") << QStringLiteral("一行目\n二行目\n\n四行目");
    QTest::newRow("trailing break") << QStringLiteral("end\n");
    QTest::newRow("literal reference") << QStringLiteral("&#x41; & &#x");
    QTest::newRow("backslash and yen") << QStringLiteral("C:\\a\\b ¥100");
    QTest::newRow("NEC and IBM extensions") << QStringLiteral("①㈱髙﨑～");
    QTest::newRow("double-byte with 0x5C trail") << QStringLiteral("表示ソ能");
}

void TestDayDataFile::awkwardTextsRoundTrip()
{
    QFETCH(QString, memo);
    CalendarModel model = april2000();
    model.month(3).monthMemo = memo;
    model.cellAt(QDate(2000, 8, 8))->memo1 = memo;
    model.cellAt(QDate(2000, 8, 8))->memo2 = memo + QStringLiteral(",x");
    const QByteArray file = writeDayData(model);
    CalendarModel again = april2000();
    readDayData(again, file);
    QCOMPARE(again.month(3).monthMemo, memo);
    QCOMPARE(again.cellAt(QDate(2000, 8, 8))->memo1, memo);
    QCOMPARE(again.cellAt(QDate(2000, 8, 8))->memo2, memo + QStringLiteral(",x"));
    QCOMPARE(writeDayData(again), file);
}

void TestDayDataFile::unmappableCharactersAreKept()
{
    const QString memo = QStringLiteral("誕生日🎂 한국");
    const QByteArray bytes = DayDataText::encode(memo);
    QVERIFY(!bytes.contains('?'));
    QVERIFY(bytes.contains("&#x1F382;"));
    QCOMPARE(DayDataText::decode(bytes), memo);
    // Plain CP932 text stays plain.
    QCOMPARE(DayDataText::encode(QStringLiteral("休み")), QByteArray("\x8b\x78\x82\xdd"));
}

void TestDayDataFile::damagedInputIsSkipped_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("too few fields") << QByteArray("1,#2000-04-05#,\"a\"\r\n");
    QTest::newRow("bad date") << QByteArray("1,#2000-02-30#,\"a\",\"b\",-1\r\n");
    QTest::newRow("no date") << QByteArray("1,hello,\"a\",\"b\",-1\r\n");
    QTest::newRow("bad kind") << QByteArray("x,#2000-04-05#,\"a\",\"b\",-1\r\n");
    QTest::newRow("flag too large") << QByteArray("1,#2000-04-05#,\"a\",\"b\",99999\r\n");
    QTest::newRow("blank flag") << QByteArray("1,#2000-04-05#,\"a\",\"b\",\r\n");
}

void TestDayDataFile::damagedInputIsSkipped()
{
    QFETCH(QByteArray, bad);
    const QByteArray file = "1,#2000-04-04#,\"before\",\"\",0\r\n" + bad + "1,#2000-04-06#,\"after\",\"\",0\r\n";
    CalendarModel model = april2000();
    const DayDataReadResult read = readDayData(model, file);
    QCOMPARE(read.recordsSkipped, 1);
    QCOMPARE(model.cellAt(QDate(2000, 4, 4))->memo1, QStringLiteral("before"));
    QCOMPARE(model.cellAt(QDate(2000, 4, 6))->memo1, QStringLiteral("after"));
    QVERIFY(model.cellAt(QDate(2000, 4, 5))->isBlank());
}

void TestDayDataFile::arbitraryBytesNeverCrash()
{
    quint32 seed = 12345;
    for (int round = 0; round < 300; ++round) {
        QByteArray junk;
        const int length = round * 7 % 900;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            static const char alphabet[] = "01,#-\"\r\n \x81\x82\xe0\xfc\xff&x;2000";
            junk += (seed >> 28) < 12 ? alphabet[(seed >> 8) % (sizeof alphabet - 1)] : char(seed >> 16);
        }
        CalendarModel model = april2000();
        readDayData(model, junk);
        readDayData(model, emptyMonths(2000, 4) + junk);
    }
    // An unterminated quote swallows the rest of the file; the records before it stay.
    CalendarModel model = april2000();
    readDayData(model, "1,#2000-04-04#,\"ok\",\"\",0\r\n1,#2000-04-05#,\"open...\r\n");
    QCOMPARE(model.cellAt(QDate(2000, 4, 4))->memo1, QStringLiteral("ok"));
}

void TestDayDataFile::missingFileGivesClearedTable()
{
    QTemporaryDir dir;
    CalendarModel model = april2000();
    model.cell(10).flag = -1;
    const DayDataReadResult read = loadDayData(model, dir.filePath(QStringLiteral("PIKO.CSV")));
    QVERIFY(!read.opened);
    QVERIFY(model.cell(10).isBlank());
}

void TestDayDataFile::failedSaveKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIKO.CSV"));
    CalendarModel model = april2000();
    model.cellAt(QDate(2000, 5, 5))->flag = -1;
    QVERIFY(saveDayData(model, path).ok);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), writeDayData(model));
    written.close();

    // A path in a folder that does not exist fails with a reason.
    const DayDataWriteResult nowhere = saveDayData(model, dir.filePath(QStringLiteral("missing/PIKO.CSV")));
    QVERIFY(!nowhere.ok);
    QVERIFY(!nowhere.errorString.isEmpty());

    // A folder that cannot be written to: the save fails with a reason, the old file is intact.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    model.cellAt(QDate(2000, 5, 6))->flag = -1;
    const DayDataWriteResult failed = saveDayData(model, path);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (failed.ok)
        QSKIP("running with rights that ignore folder permissions");
    QVERIFY(!failed.errorString.isEmpty());
    CalendarModel reread = april2000();
    loadDayData(reread, path);
    QVERIFY(reread.cellAt(QDate(2000, 5, 5))->isHoliday());
    QVERIFY(!reread.cellAt(QDate(2000, 5, 6))->isHoliday());
}

QTEST_GUILESS_MAIN(TestDayDataFile)
#include "tst_daydatafile.moc"
