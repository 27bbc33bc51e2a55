// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/cp932.h"
#include "core/daydatafile.h"
#include "tests/notafile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>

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

// Every non-blank cell of the 400 and every month record that holds something,
// one line each, for comparing whole tables.
QStringList contentOf(const CalendarModel &model)
{
    QStringList lines;
    for (int i = 0; i < CalendarModel::MonthCount; ++i) {
        const MonthRecord &month = model.month(i);
        if (!month.pictureFile.isEmpty() || !month.monthMemo.isEmpty())
            lines << QStringLiteral("month %1|%2|%3").arg(i).arg(month.pictureFile, month.monthMemo);
    }
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        const DayCell &cell = model.cell(i);
        if (!cell.isBlank())
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(model.firstCellDate().addDays(i).toString(Qt::ISODate), cell.memo1, cell.memo2)
                         .arg(cell.flag);
    }
    return lines;
}

// What a save keeps: the months and the days of the period.
QStringList savedContentOf(const CalendarModel &model)
{
    QStringList lines = contentOf(model);
    const CalendarPeriod &period = model.period();
    lines.removeIf([&](const QString &line) {
        const QDate date = QDate::fromString(line.left(10), Qt::ISODate);
        return date.isValid() && !period.contains(date);
    });
    return lines;
}

CalendarModel calendarWithAwkwardTexts()
{
    CalendarModel model = april2000();
    model.month(0) = MonthRecord { QStringLiteral("C:\\写真\\さくら.bmp"), QStringLiteral("お花見\n二行目, \"引用\"") };
    model.month(5).monthMemo = QStringLiteral("\r\n\r\"\",\n");
    model.month(11).pictureFile = QStringLiteral("/home/user/年度末.jpg");
    const QString memos[] = { QStringLiteral("休み"), QStringLiteral("12\" モニタ"), QStringLiteral("a,b,c"),
        QStringLiteral("誕生日🎂"), QStringLiteral("&#x41;"), QStringLiteral("一\r二\n三\r\n四"), QString() };
    int n = 0;
    for (QDate d(2000, 4, 3); d < QDate(2001, 4, 1); d = d.addDays(11), ++n)
        *model.cellAt(d) = DayCell { static_cast<qint16>(n % 3 == 0 ? -1 : 0), memos[n % 7], memos[(n + 3) % 7] };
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
    void damagedFiles_data();
    void damagedFiles();
    void fileFromAModernEditor_data();
    void fileFromAModernEditor();
    void randomAndMutatedFilesRoundTrip();
    void missingFileGivesClearedTable();
    void unreadableFileIsToldFromAMissingOne_data();
    void unreadableFileIsToldFromAMissingOne();
    void fileWithoutReadPermissionIsUnreadable();
    void recordsARewriteDrops_data();
    void recordsARewriteDrops();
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
    QTest::newRow("lone CR") << QStringLiteral("a\rb");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb");
    QTest::newRow("every break") << QStringLiteral("\r\n\n\r\r\n\r");
    QTest::newRow("CR before the closing quote") << QStringLiteral("end\r");
    QTest::newRow("CR and quotes") << QStringLiteral("\"\r\"\n\",\r\n\"");
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("zero-width no-break space") << QStringLiteral("\uFEFFa\uFEFF");
    QTest::newRow("written reference of a CR") << QStringLiteral("&#xD;\r");
}

void TestDayDataFile::awkwardTextsRoundTrip()
{
    QFETCH(QString, memo);
    CalendarModel model = april2000();
    model.month(3).monthMemo = memo;
    model.cellAt(QDate(2000, 8, 8))->memo1 = memo;
    model.cellAt(QDate(2000, 8, 8))->memo2 = memo + QStringLiteral(",x");
    const QByteArray file = writeDayData(model);
    // Every line of the file still ends in CR LF, and nothing else breaks a line.
    for (qsizetype i = 0; i < file.size(); ++i) {
        QVERIFY(file[i] != '\0');
        if (file[i] == '\r')
            QVERIFY(i + 1 < file.size() && file[i + 1] == '\n');
        if (file[i] == '\n')
            QVERIFY(i > 0 && file[i - 1] == '\r');
    }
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
    // A text still open at the end of the file: the records before it stay.
    CalendarModel model = april2000();
    readDayData(model, "1,#2000-04-04#,\"ok\",\"\",0\r\n1,#2000-04-05#,\"open...\r\n");
    QCOMPARE(model.cellAt(QDate(2000, 4, 4))->memo1, QStringLiteral("ok"));
}

void TestDayDataFile::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("content");

    const QByteArray before = "1,#2000-04-04#,\"before\",\"\",0\r\n";
    const QByteArray after = "1,#2000-05-01#,\"after\",\"\",-1\r\n";
    const QString b = QStringLiteral("2000-04-04|before||0");
    const QString a = QStringLiteral("2000-05-01|after||-1");
    const QByteArray nul(1, '\0');

    // A text that never closes on its line takes no record after it.
    QTest::newRow("unterminated text") << before + "1,#2000-04-29#,\"unterminated,\"\",-1\r\n" + after
                                       << QStringList { b, a };
    QTest::newRow("unterminated text before blank-text records")
        << before + "1,#2000-04-29#,\"open,-1\r\n1,#2000-05-02#,\"\",\"\",-1\r\n1,#2000-05-03#,\"\",\"\",-1\r\n"
        << QStringList { b, QStringLiteral("2000-05-02|||-1"), QStringLiteral("2000-05-03|||-1") };
    QTest::newRow("unterminated text at the end") << before + "1,#2000-04-29#,\"open\r\nmore" << QStringList { b };
    QTest::newRow("line break then a bad field")
        << before + "1,#2000-04-29#,\"line1\r\nline2\",\"\",bad\r\n" + after << QStringList { b, a };
    QTest::newRow("line breaks the program wrote")
        << before + "0,#2000-04-01#,\"pic\",\"a\r\n\"\"b\"\",\r\n\r\nc\",0\r\n" + after
        << QStringList { QStringLiteral("month 0|pic|a\n\"b\",\n\nc"), b, a };
    QTest::newRow("lone LF and lone CR in a text") << "1,#2000-04-05#,\"a\nb\rc\",\"\",0\r\n" + after
                                                   << QStringList { QStringLiteral("2000-04-05|a\nb\rc||0"), a };

    // What a crash can leave: blocks of NUL bytes.
    QTest::newRow("NUL block before a record") << before + QByteArray(4096, '\0') + after << QStringList { b, a };
    QTest::newRow("NUL block at the start") << QByteArray(100, '\0') + before << QStringList { b };
    QTest::newRow("NUL block cutting a record")
        << before + "1,#2000-04-29#,\"cut sh" + QByteArray(512, '\0') + after << QStringList { b, a };
    QTest::newRow("NUL block cutting a text after its line break")
        << before + "1,#2000-04-29#,\"one\r\ntwo" + QByteArray(100, '\0') + after << QStringList { b, a };
    QTest::newRow("NUL for the line end") << before.chopped(2) + nul + after << QStringList { b, a };
    QTest::newRow("NUL block at the end") << before + QByteArray(64, '\0') << QStringList { b };

    // Older files hold a memo's quotes as they are.
    QTest::newRow("quote inside a text") << "1,#2000-04-05#,\"" + cp932("12\" モニタ") + "\",\"\",0\r\n" + after
                                         << QStringList { QStringLiteral("2000-04-05|12\" モニタ||0"), a };
    QTest::newRow("quotes inside both texts") << QByteArray("1,#2000-04-05#,\"say \"hi\" now\",\"\"\" x\",0\r\n")
                                              << QStringList { QStringLiteral("2000-04-05|say \"hi\" now|\" x|0") };
    QTest::newRow("quote before a line break closes")
        << QByteArray("1,#2000-04-05#,\"a\",\"b\"\r\n1,#2000-04-06#,\"c\",\"\",0\r\n")
        << QStringList { QStringLiteral("2000-04-06|c||0") };

    // Files that end inside a record.
    QTest::newRow("ends in a comma") << before + "1,#2000-04-05#,\"a\",\"b\"," << QStringList { b };
    QTest::newRow("ends in a blank") << before + "1,#2000-04-05#,\"a\",\"b\",-1 "
                                     << QStringList { b, QStringLiteral("2000-04-05|a|b|-1") };
    QTest::newRow("ends in a comma and a blank") << before + "1, " << QStringList { b };
    QTest::newRow("ends in blanks on a line of their own") << before + " \t" << QStringList { b };
    QTest::newRow("ends in an opening quote") << before + "1,#2000-04-05#,\"" << QStringList { b };
    QTest::newRow("ends after a closing quote") << before + "1,#2000-04-05#,\"a\",\"b\"" << QStringList { b };
    QTest::newRow("ends in a lead byte") << before + "1,#2000-04-05#,\"a\x82" << QStringList { b };
    QTest::newRow("ends in a lone CR") << before.chopped(1) << QStringList { b };
    QTest::newRow("only a comma") << QByteArray(",") << QStringList {};
    QTest::newRow("only a blank") << QByteArray(" ") << QStringList {};
    QTest::newRow("only a quote") << QByteArray("\"") << QStringList {};
}

void TestDayDataFile::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, content);
    CalendarModel model = april2000();
    readDayData(model, file);
    QCOMPARE(contentOf(model), content);
}

void TestDayDataFile::fileFromAModernEditor_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("memo");

    const auto text = [](const QString &memo) {
        return QStringLiteral(
            "0,#2000-04-01#,\"C:\\写真\\さくら.bmp\",\"お花見\",0\r\n1,#2000-04-29#,\"%1\",\"\",-1\r\n")
            .arg(memo);
    };
    const QByteArray mark("\xEF\xBB\xBF");
    const QString memo = QStringLiteral("休み①");
    const QString wide = QStringLiteral("誕生日🎂 한국");
    QTest::newRow("cp932") << Cp932::encode(text(memo)).value() << memo;
    QTest::newRow("utf-8 with mark") << mark + text(memo).toUtf8() << memo;
    QTest::newRow("utf-8") << text(memo).toUtf8() << memo;
    QTest::newRow("utf-8 beyond cp932") << text(wide).toUtf8() << wide;
    QTest::newRow("utf-8 with mark beyond cp932") << mark + text(wide).toUtf8() << wide;
    // An editor's "Unicode": UTF-16 with its mark, little-endian as Windows writes it.
    const auto utf16 = [](QStringConverter::Encoding encoding, const QString &text) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    QTest::newRow("utf-16 LE with mark") << utf16(QStringConverter::Utf16LE, text(memo)) << memo;
    QTest::newRow("utf-16 BE with mark") << utf16(QStringConverter::Utf16BE, text(memo)) << memo;
    QTest::newRow("utf-16 LE beyond cp932") << utf16(QStringConverter::Utf16LE, text(wide)) << wide;
}

void TestDayDataFile::fileFromAModernEditor()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, memo);
    CalendarModel model = april2000();
    const DayDataReadResult read = readDayData(model, file);
    QCOMPARE(read.recordsSkipped, 0);
    QCOMPARE(read.recordsRead, 2);
    QCOMPARE(model.month(0).pictureFile, QStringLiteral("C:\\写真\\さくら.bmp"));
    QCOMPARE(model.month(0).monthMemo, QStringLiteral("お花見"));
    QCOMPARE(model.cellAt(QDate(2000, 4, 29))->memo1, memo);
    QCOMPARE(model.cellAt(QDate(2000, 4, 29))->flag, qint16(-1));

    // Written back as CP932, whatever was read.
    const QByteArray written = writeDayData(model);
    QVERIFY(written.startsWith("0,#2000-04-01#,\"C:\\" + cp932("写真\\さくら.bmp\",\"お花見\"") + ",0\r\n"));
    QVERIFY(written.contains("1,#2000-04-29#,\"" + DayDataText::encode(memo) + "\",\"\",-1\r\n"));
    CalendarModel again = april2000();
    readDayData(again, written);
    QCOMPARE(contentOf(again), contentOf(model));
}

// Damaged input of every kind must read without a fault, and whatever it gave
// must survive a save and a new read unchanged.
void TestDayDataFile::randomAndMutatedFilesRoundTrip()
{
    const quint32 seed = qEnvironmentVariableIsSet("PIKO_FUZZ_SEED")
        ? static_cast<quint32>(qEnvironmentVariableIntValue("PIKO_FUZZ_SEED"))
        : 20000429u;
    const int rounds = 4000;
    QRandomGenerator random(seed);
    const QByteArray good = writeDayData(calendarWithAwkwardTexts());
    const QByteArray tokens[] = { ",", "\"", "\"\"", "\r\n", "\r", "\n", QByteArray(1, '\0'), QByteArray(300, '\0'),
        " ", "\t", "#", "-", "0", "1", "-1", "99999", "#2000-04-29#", "#2000-05-01#", "&#x", "&#xD;", "&#x0;", ";",
        "\x81", "\x82\xa0", "\xa0", "\xe3\x81", "\xe3\x81\x82", "\xef\xbb\xbf", "\xff", "1,#2000-05-02#,\"", "\",\"",
        "\",0\r\n", "0,#2000-06-01#,\"" };
    const auto token = [&] { return tokens[random.bounded(int(std::size(tokens)))]; };

    for (int round = 0; round < rounds; ++round) {
        QByteArray file;
        if (round % 2 == 0) {
            const int pieces = random.bounded(120);
            for (int i = 0; i < pieces; ++i)
                file += random.bounded(4) == 0 ? QByteArray(1, char(random.bounded(256))) : token();
        } else {
            file = good;
            const int mutations = 1 + random.bounded(8);
            for (int i = 0; i < mutations && !file.isEmpty(); ++i) {
                const qsizetype at = random.bounded(int(file.size()));
                const qsizetype length = std::min<qsizetype>(1 + random.bounded(40), file.size() - at);
                switch (random.bounded(6)) {
                case 0:
                    file[at] = char(random.bounded(256));
                    break;
                case 1:
                    file.insert(at, token());
                    break;
                case 2:
                    file.remove(at, length);
                    break;
                case 3:
                    file.insert(at, file.mid(at, length));
                    break;
                case 4:
                    file.truncate(at);
                    break;
                default:
                    file.replace(at, length, QByteArray(length, '\0'));
                    break;
                }
            }
        }
        const QByteArray where = "seed " + QByteArray::number(seed) + ", round " + QByteArray::number(round)
            + " (PIKO_FUZZ_SEED repeats a seed); file in hex: " + file.toHex();

        CalendarModel first = april2000();
        readDayData(first, file);
        const QByteArray written = writeDayData(first);
        CalendarModel second = april2000();
        const DayDataReadResult again = readDayData(second, written);
        QVERIFY2(again.recordsSkipped == 0, where.constData());
        const QStringList read = savedContentOf(first);
        const QStringList reread = savedContentOf(second);
        if (read != reread)
            QFAIL(where + "\nread:   " + read.join(u'/').toUtf8().toPercentEncoding(" /|")
                + "\nreread: " + reread.join(u'/').toUtf8().toPercentEncoding(" /|"));
        QVERIFY2(writeDayData(second) == written, where.constData());
    }
}

void TestDayDataFile::missingFileGivesClearedTable()
{
    QTemporaryDir dir;
    CalendarModel model = april2000();
    model.cell(10).flag = -1;
    const DayDataReadResult read = loadDayData(model, dir.filePath(QStringLiteral("PIKO.CSV")));
    QVERIFY(read.file == DayDataReadResult::File::Missing);
    QVERIFY(read.errorString.isEmpty());
    QVERIFY(model.cell(10).isBlank());
}

void TestDayDataFile::unreadableFileIsToldFromAMissingOne_data()
{
    addNotAFileRows();
}

void TestDayDataFile::unreadableFileIsToldFromAMissingOne()
{
    QFETCH(NotAFile, notAFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIKO.CSV"));
    QVERIFY(putNotAFile(path, notAFile));
    CalendarModel model = april2000();
    model.cell(10).flag = -1;
    const DayDataReadResult read = loadDayData(model, path);
    QVERIFY(read.file == DayDataReadResult::File::Unreadable);
    // Why, in the reader's words (a FIFO, a device, a folder, the size).
    QVERIFY(!read.errorString.isEmpty());
    QCOMPARE(read.errorString, readRegularFile(path).reason);
    QCOMPARE(read.recordsRead, 0);
    QVERIFY(model.cell(10).isBlank());
    QVERIFY(notAFileIsUntouched(path, notAFile));
}

void TestDayDataFile::fileWithoutReadPermissionIsUnreadable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIKO.CSV"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(emptyMonths(2000, 4)) > 0);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    if (QFile(path).open(QIODevice::ReadOnly))
        QSKIP("running with rights that ignore file permissions");
    CalendarModel model = april2000();
    const DayDataReadResult read = loadDayData(model, path);
    QVERIFY(read.file == DayDataReadResult::File::Unreadable);
    QVERIFY2(read.errorString.contains(QStringLiteral("読み取る権限がありません。")), qPrintable(read.errorString));
}

void TestDayDataFile::recordsARewriteDrops_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("outside");
    QTest::newRow("all in the period") << QByteArray("1,#2000-04-05#,\"a\",\"\",0\r\n1,#2001-03-31#,\"\",\"\",-1\r\n")
                                       << 0 << 0;
    QTest::newRow("flag abc") << QByteArray("1,#2000-04-05#,\"a\",\"b\",abc\r\n") << 1 << 0;
    QTest::newRow("flag empty") << QByteArray("1,#2000-04-05#,\"a\",\"b\",\r\n") << 1 << 0;
    QTest::newRow("flag -32769") << QByteArray("1,#2000-04-05#,\"a\",\"b\",-32769\r\n") << 1 << 0;
    QTest::newRow("flag beyond 64 bits") << QByteArray("1,#2000-04-05#,\"a\",\"b\",99999999999999999999\r\n") << 1 << 0;
    // 26 March 2000 is a Sunday, in the first grid's leading days.
    QTest::newRow("a leading grid day") << QByteArray("1,#2000-03-26#,\"a\",\"\",0\r\n") << 0 << 1;
    QTest::newRow("a day after the period") << QByteArray("1,#2001-04-02#,\"\",\"\",-1\r\n") << 0 << 1;
    QTest::newRow("a blank day outside") << QByteArray("1,#1999-04-02#,\"\",\"\",0\r\n") << 0 << 0;
    QTest::newRow("a month memo before the period") << QByteArray("0,#2000-03-01#,\"\",\"三月\",0\r\n") << 0 << 1;
    QTest::newRow("an empty month after the period") << QByteArray("0,#2001-04-01#,\"\",\"\",0\r\n") << 0 << 0;
    QTest::newRow("both") << QByteArray("1,#2000-04-05#,x,y,z\r\n0,#1999-01-01#,\"p.jpg\",\"\",0\r\n") << 1 << 1;
}

void TestDayDataFile::recordsARewriteDrops()
{
    QFETCH(QByteArray, records);
    QFETCH(int, skipped);
    QFETCH(int, outside);
    CalendarModel model = april2000();
    model.setWeekStart(0);
    const DayDataReadResult read = readDayData(model, emptyMonths(2000, 4) + records);
    QCOMPARE(read.recordsSkipped, skipped);
    QCOMPARE(read.recordsOutside, outside);
    QCOMPARE(read.rewriteLosesRecords(), skipped + outside > 0);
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
