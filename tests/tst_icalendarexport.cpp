// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/settingsstore.h"
#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"
#include "tests/icalendarfixtures.h"
#include "tests/smallfilesystem.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDateTime stamp(QDate(2027, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
const QByteArray id = "0123456789abcdef0123456789abcdef";

// Memos with what iCalendar escapes, a character CP932 cannot hold, marks on
// a weekday, a Saturday and Sundays, and month memos.
CalendarModel familyCalendar()
{
    CalendarModel model = emptyCalendar2027();
    *model.cellAt(QDate(2027, 5, 3)) = DayCell { -1, QStringLiteral("憲法記念日"), QString() };
    *model.cellAt(QDate(2027, 5, 10)) = DayCell { 0, QString(), QStringLiteral("🎂 誕生日, ケーキ; 予約\\済") };
    *model.cellAt(QDate(2027, 6, 12)) = DayCell { 0, QStringLiteral("運動会"), QStringLiteral("お弁当\n水筒") };
    *model.cellAt(QDate(2027, 7, 17)) = DayCell { -1, QString(), QString() }; // a Saturday
    *model.cellAt(QDate(2027, 7, 18)) = DayCell { -1, QString(), QString() }; // a Sunday: not written
    *model.cellAt(QDate(2027, 7, 25)) = DayCell { -1, QStringLiteral("夏祭り"), QString() }; // a Sunday with a memo
    *model.cellAt(QDate(2027, 3, 31)) = DayCell { 0, QStringLiteral("期間の前"), QString() }; // leading grid day
    *model.cellAt(QDate(2028, 3, 31)) = DayCell { 0, QStringLiteral("年度末"), QString() }; // the period's last day
    model.month(0).monthMemo = QStringLiteral("新学期, がんばろう");
    model.month(11).monthMemo = QStringLiteral("一行目\n二行目");
    return model;
}

QStringList physicalLines(const QByteArray &bytes)
{
    QStringList lines;
    for (const QByteArray &line : bytes.split('\n'))
        lines << QString::fromUtf8(line);
    return lines;
}

QString systemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

// The file as python3-icalendar reads it (tests/readics.py); `error` says why not.
QJsonObject readIndependently(const QString &path, QString *error)
{
    QProcess reader;
    reader.start(
        systemPython(), { qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/tests/readics.py"), path });
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        *error = QStringLiteral("readics.py: ") + QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}
// Every Sunday marked, blanks and tabs at memo ends, a backslash, %, two
// month memos and two pictures: what a round trip must give back whole.
CalendarModel roundTripCalendar()
{
    CalendarModel original = emptyCalendar2027();
    const CalendarPeriod &period = original.period();
    for (QDate day = period.firstDay; day <= period.lastDay; day = day.addDays(1)) {
        if (day.dayOfWeek() == Qt::Sunday)
            original.cellAt(day)->flag = -1;
    }
    *original.cellAt(QDate(2027, 4, 29)) = DayCell { -1, QStringLiteral("昭和の日"), QStringLiteral("  前に空白") };
    *original.cellAt(QDate(2027, 5, 2)) = DayCell { -1, QStringLiteral("\t日曜\tの予定 "), QString() };
    *original.cellAt(QDate(2027, 6, 1)) = DayCell { 0, QStringLiteral("後ろに空白  "), QStringLiteral("100% \\n 済") };
    *original.cellAt(QDate(2027, 6, 2)) = DayCell { 0, QString(), QStringLiteral("\t") };
    original.month(0).monthMemo = QStringLiteral(" 四月 \n二行目\t");
    original.month(6).monthMemo = QStringLiteral("十月");
    original.month(0).pictureFile = QStringLiteral("/home/花子/写真/桜 100%.jpg");
    original.month(3).pictureFile = QStringLiteral("C:\\Pictures\\夏,海.bmp");
    return original;
}

} // namespace

class TestIcsExport : public QObject
{
    Q_OBJECT

private slots:
    void writesTheCalendarHeader();
    void writesCrLfFoldedUtf8Lines();
    void writesOneEventPerDayAndMonthMemo();
    void keepsUidsStableAcrossExports();
    void makesTheCalendarIdOnceAndKeepsIt();
    void readsBackTheSameMemosAndMarks();
    void isReadByAnIndependentReader();
    void givesTheDayDataFileBackByteForByte();
    void givesItBackAfterAnotherProgramSavedIt();
    void savesAndKeepsAnEarlierFileOnFailure();
};

void TestIcsExport::writesTheCalendarHeader()
{
    const QStringList lines = physicalLines(IcsExport::write(familyCalendar(), stamp, id));
    QCOMPARE(lines.mid(0, 4),
        QStringList(
            { "BEGIN:VCALENDAR\r", "VERSION:2.0\r", "PRODID:-//piko//ぴこれだ//JA\r", "CALSCALE:GREGORIAN\r" }));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("END:VCALENDAR\r"));
    QCOMPARE(lines.last(), QString());
}

void TestIcsExport::writesCrLfFoldedUtf8Lines()
{
    CalendarModel model = familyCalendar();
    // Long enough to fold several times, with a four-byte character at the folds.
    model.cellAt(QDate(2027, 9, 1))->memo1 = QString(40, QChar(0x3042)) + QStringLiteral("😀😀😀😀😀😀😀😀😀😀");
    const QByteArray bytes = IcsExport::write(model, stamp, id);
    QByteArray unfolded;
    const QList<QByteArray> lines = bytes.split('\n');
    QVERIFY(lines.last().isEmpty());
    int folds = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        QVERIFY2(line.endsWith('\r'), line.constData());
        QVERIFY2(line.size() - 1 <= 75, line.constData());
        // No fold splits a character.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(line);
        QVERIFY2(!utf8.hasError(), line.constData());
        Q_UNUSED(text);
        if (line.startsWith(' ')) {
            ++folds;
            unfolded.chop(2);
            unfolded += line.mid(1) + '\n';
        } else {
            unfolded += line + '\n';
        }
    }
    QVERIFY(folds >= 3);
    QVERIFY(QString::fromUtf8(unfolded).contains(model.cellAt(QDate(2027, 9, 1))->memo1));
}

void TestIcsExport::writesOneEventPerDayAndMonthMemo()
{
    const QByteArray bytes = IcsExport::write(familyCalendar(), stamp, id);
    const QString text = QString::fromUtf8(bytes);
    QCOMPARE(text.count(QStringLiteral("BEGIN:VEVENT")), 8);
    QVERIFY(text.contains(
        QStringLiteral("UID:20270503-day-0123456789abcdef0123456789abcdef@piko\r\nDTSTAMP:20270102T030405Z\r\n"
                       "DTSTART;VALUE=DATE:20270503\r\nDTEND;VALUE=DATE:20270504\r\n"
                       "SUMMARY:憲法記念日\r\nCATEGORIES:休日\r\nTRANSP:TRANSPARENT\r\n")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:🎂 誕生日\\, ケーキ\\; 予約\\\\済\r\n")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:運動会 / お弁当\\n水筒\r\n")));
    QVERIFY(text.contains(QStringLiteral("UID:20270717-day-0123456789abcdef0123456789abcdef@piko")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:休日\r\n")));
    QVERIFY(!text.contains(QStringLiteral("UID:20270718")));
    // The Sunday's mark rides in the calendar's own property, which other programs ignore.
    QVERIFY(text.contains(QStringLiteral("\r\nX-PIKO-MARKED:20270718\r\n")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:年度末\r\n")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:夏祭り\r\nCATEGORIES:休日")));
    QVERIFY(!text.contains(QStringLiteral("期間の前")));
    QVERIFY(text.contains(QStringLiteral("UID:20270401-month-0123456789abcdef0123456789abcdef@piko")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:新学期\\, がんばろう\r\nCATEGORIES:月メモ\r\n")));
    QVERIFY(text.contains(QStringLiteral("UID:20280301-month-0123456789abcdef0123456789abcdef@piko")));
    // A weekday without a mark is no holiday.
    const qsizetype june = text.indexOf(QStringLiteral("UID:20270612-day-0123456789abcdef0123456789abcdef@piko"));
    QVERIFY(june > 0);
    QVERIFY(!text.mid(june, text.indexOf(QStringLiteral("END:VEVENT"), june) - june).contains(QStringLiteral("休日")));
}

void TestIcsExport::keepsUidsStableAcrossExports()
{
    const auto uids = [](const QByteArray &bytes) {
        QStringList found;
        for (const QString &line : physicalLines(bytes)) {
            if (line.startsWith(QStringLiteral("UID:")))
                found << line;
        }
        return found;
    };
    CalendarModel model = familyCalendar();
    const QStringList first = uids(IcsExport::write(model, stamp, id));
    model.cellAt(QDate(2027, 5, 3))->memo1 = QStringLiteral("書き換えた");
    const QStringList second = uids(IcsExport::write(model, stamp.addDays(30), id));
    QCOMPARE(second, first);
    QCOMPARE(QSet<QString>(first.cbegin(), first.cend()).size(), first.size());
    // Another calendar's export of the same days overwrites none of them.
    const QStringList other = uids(IcsExport::write(model, stamp, "fedcba9876543210fedcba9876543210"));
    QCOMPARE(other.size(), first.size());
    QVERIFY(!QSet<QString>(other.cbegin(), other.cend()).intersects(QSet<QString>(first.cbegin(), first.cend())));
}

void TestIcsExport::makesTheCalendarIdOnceAndKeepsIt()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("piko.ini"));
    QByteArray first;
    {
        SettingsStore settings(ini);
        first = IcsExport::calendarId(settings);
        QCOMPARE(first.size(), 32);
        QCOMPARE(IcsExport::calendarId(settings), first);
    }
    SettingsStore again(ini);
    QCOMPARE(IcsExport::calendarId(again), first);
    SettingsStore elsewhere(dir.filePath(QStringLiteral("other.ini")));
    QVERIFY(IcsExport::calendarId(elsewhere) != first);
}

void TestIcsExport::readsBackTheSameMemosAndMarks()
{
    const CalendarModel original = familyCalendar();
    const CalendarPeriod &period = original.period();
    const IcsImport::ReadResult read
        = IcsImport::readCalendar(IcsExport::write(original, stamp, id), period, QTimeZone("Asia/Tokyo"));
    QVERIFY(read.ok());
    QCOMPARE(read.skipped.size(), 0);
    CalendarModel imported = emptyCalendar2027();
    IcsImport::Options options;
    options.existing = IcsImport::Existing::Replace;
    IcsImport::apply(imported, read.occurrences, options);
    for (QDate day = period.firstDay; day <= period.lastDay; day = day.addDays(1))
        QCOMPARE(*imported.cellAt(day), *original.cellAt(day));
    for (int month = 0; month < CalendarModel::MonthCount; ++month)
        QCOMPARE(imported.month(month).monthMemo, original.month(month).monthMemo);
}

void TestIcsExport::isReadByAnIndependentReader()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calendar.ics"));
    QVERIFY(IcsExport::save(familyCalendar(), path, stamp, id).ok);
    QString error;
    const QJsonObject calendar = readIndependently(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(calendar.value("version").toString(), QStringLiteral("2.0"));
    QCOMPARE(calendar.value("prodid").toString(), QStringLiteral("-//piko//ぴこれだ//JA"));
    QCOMPARE(calendar.value("calscale").toString(), QStringLiteral("GREGORIAN"));
    QMap<QString, QJsonObject> byUid;
    for (const QJsonValue &value : calendar.value("events").toArray())
        byUid.insert(value.toObject().value("uid").toString(), value.toObject());
    QCOMPARE(byUid.size(), 8);
    const QJsonObject birthday = byUid.value(QStringLiteral("20270510-day-0123456789abcdef0123456789abcdef@piko"));
    QCOMPARE(birthday.value("summary").toString(), QStringLiteral("🎂 誕生日, ケーキ; 予約\\済"));
    QCOMPARE(birthday.value("start").toString(), QStringLiteral("2027-05-10"));
    QCOMPARE(birthday.value("end").toString(), QStringLiteral("2027-05-11"));
    QCOMPARE(birthday.value("categories").toArray().size(), 0);
    const QJsonObject holiday = byUid.value(QStringLiteral("20270503-day-0123456789abcdef0123456789abcdef@piko"));
    QCOMPARE(holiday.value("categories").toArray(), QJsonArray({ QStringLiteral("休日") }));
    QCOMPARE(holiday.value("transp").toString(), QStringLiteral("TRANSPARENT"));
    QCOMPARE(
        byUid.value(QStringLiteral("20270612-day-0123456789abcdef0123456789abcdef@piko")).value("summary").toString(),
        QStringLiteral("運動会 / お弁当\n水筒"));
    const QJsonObject month = byUid.value(QStringLiteral("20280301-month-0123456789abcdef0123456789abcdef@piko"));
    QCOMPARE(month.value("summary").toString(), QStringLiteral("一行目\n二行目"));
    QCOMPARE(month.value("categories").toArray(), QJsonArray({ QStringLiteral("月メモ") }));
}

// A calendar as the general fill and a user leave it: every Sunday marked,
// memos with blanks and tabs at their ends, two month memos.
void TestIcsExport::givesTheDayDataFileBackByteForByte()
{
    const CalendarModel original = roundTripCalendar();
    const CalendarPeriod &period = original.period();
    int sundays = 0;
    for (QDate day = period.firstDay; day <= period.lastDay; day = day.addDays(1))
        sundays += day.dayOfWeek() == Qt::Sunday ? 1 : 0;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calendar.ics"));
    QVERIFY(IcsExport::save(original, path, stamp, id).ok);
    const IcsImport::ReadResult read = IcsImport::readCalendarFile(path, period, QTimeZone("Asia/Tokyo"));
    QVERIFY(read.ok());
    CalendarModel imported = emptyCalendar2027();
    IcsImport::apply(imported, read.occurrences, IcsImport::Options());
    QCOMPARE(writeDayData(imported), writeDayData(original));

    // Another reader sees the days with memos and the month memos, no event per Sunday.
    QString error;
    const QJsonObject calendar = readIndependently(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(calendar.value("events").toArray().size(), 6);
    QVERIFY(sundays > 50);
}

// python3-icalendar reads the export and saves it again, as another calendar
// program would: other folds, and the calendar's own lines escaped as TEXT.
void TestIcsExport::givesItBackAfterAnotherProgramSavedIt()
{
    CalendarModel original = roundTripCalendar();
    // python3-icalendar 4 takes "%5C" for its own stand-in of an escaped
    // backslash and writes it back as a bare one: a memo's backslash cannot
    // pass through it. A path's backslashes can (the picture of July).
    original.cellAt(QDate(2027, 6, 1))->memo2 = QStringLiteral("100% 済");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calendar.ics"));
    const QString resaved = dir.filePath(QStringLiteral("resaved.ics"));
    QVERIFY(IcsExport::save(original, path, stamp, id).ok);
    QProcess writer;
    writer.start(systemPython(),
        { qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/tests/resaveics.py"), path, resaved });
    QVERIFY(writer.waitForFinished(30000));
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    QFile file(resaved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("X-PIKO-MARKED:20270404\\,"));
    const IcsImport::ReadResult read = IcsImport::readCalendarFile(resaved, original.period(), QTimeZone("Asia/Tokyo"));
    QVERIFY(read.ok());
    CalendarModel imported = emptyCalendar2027();
    IcsImport::apply(imported, read.occurrences, IcsImport::Options());
    QCOMPARE(writeDayData(imported), writeDayData(original));
}

void TestIcsExport::savesAndKeepsAnEarlierFileOnFailure()
{
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    CalendarModel busy = emptyCalendar2027();
    for (QDate day = busy.period().firstDay; day <= busy.period().lastDay; day = day.addDays(1))
        busy.cellAt(day)->memo2 = QStringLiteral("とても長いメモ").repeated(4);
    const QString path = disk.filePath(QStringLiteral("calendar.ics"));
    QVERIFY(IcsExport::save(familyCalendar(), path, stamp, id).ok);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    QCOMPARE(old, IcsExport::write(familyCalendar(), stamp, id));

    QVERIFY(disk.fillLeaving(4096));
    const IcsExport::SaveResult failed = IcsExport::save(busy, path, stamp, id);
    QVERIFY(!failed.ok);
    QCOMPARE(failed.errorString, QStringLiteral("ディスクがいっぱいです。"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    file.close();
    QStringList files = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, QStringList({ "calendar.ics", "filler" }));
}

QTEST_GUILESS_MAIN(TestIcsExport)
#include "tst_icalendarexport.moc"
