// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"
#include "tests/icalendarfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using IcsImport::Occurrence;
using IcsImport::ReadResult;

namespace {
const QTimeZone tokyo("Asia/Tokyo");
const QByteArray calendarId = "0123456789abcdef0123456789abcdef";

ReadResult readFixture(const QString &name, const QTimeZone &zone = tokyo)
{
    return IcsImport::readCalendarFile(icalFixture(name), period2027(), zone);
}

Occurrence dayEvent(const QDate &first, const QDate &last, const QString &summary, int order = 0)
{
    Occurrence occurrence;
    occurrence.firstDay = first;
    occurrence.lastDay = last;
    occurrence.start = first.startOfDay(tokyo).toSecsSinceEpoch();
    occurrence.fileOrder = order;
    occurrence.summary = summary;
    return occurrence;
}

QByteArray events(int count, const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//JA\r\n";
    for (int i = 0; i < count; ++i)
        text += "BEGIN:VEVENT\r\n" + body + "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}
} // namespace

class TestIcsImport : public QObject
{
    Q_OBJECT

private slots:
    void fillsTheDaysOfEachShape_data();
    void fillsTheDaysOfEachShape();
    void countsTimedEventsInTheGivenZone();
    void countsSkippedAndOutsideEvents();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesACalendarCutOffAfterAnother();
    void refusesAHugeFileWithoutReadingIt();
    void refusesOverlongLinesBeforeParsing();
    void boundsAMillionEvents();
    void readsALargeFileOnThreadsAsOnOne();
    void boundsWhatLibicalWouldSearchOrNest_data();
    void boundsWhatLibicalWouldSearchOrNest();
    void boundsTheStepsOfAllRulesTogether_data();
    void boundsTheStepsOfAllRulesTogether();
    void appliesTheChosenLineAndRule_data();
    void appliesTheChosenLineAndRule();
    void appendsOnlyWhatTheLineLacks_data();
    void appendsOnlyWhatTheLineLacks();
    void exportReadBackIntoTheSameCalendarChangesNothing();
    void joinsEventsOfOneDayInOrderOfStart();
    void boundsTheLengthOfImportedMemos_data();
    void boundsTheLengthOfImportedMemos();
    void marksHolidaysWhenAsked();
    void writesOnlyTheDaysOfThePeriod();
    void keepsWhatCp932CannotHoldThroughTheDayDataFile();
    void givesTheImportBackThroughTheExport_data();
    void givesTheImportBackThroughTheExport();
    void datesTextShowsTheRange();
};

void TestIcsImport::fillsTheDaysOfEachShape_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("web calendar export: UTC times, VTIMEZONE, folding, escapes, emoji")
        << "webcalendar.ics"
        << QStringList { "2027-05-03..2027-05-03 運動会, お弁当; 7時集合",
               "2027-05-10..2027-05-10 🎂 おばあちゃんの誕生日会 (レストラン「さくら」にて、みんなで お祝いします)",
               "2027-06-02..2027-06-02 朝の便で出発" };
    QTest::newRow("yearly birthdays, a leap day and a counted rule")
        << "birthdays.ics"
        << QStringList { "2027-06-12..2027-06-12 太郎の誕生日", "2027-06-12..2027-06-12 結婚記念日",
               "2028-02-29..2028-02-29 花子の誕生日" };
    QTest::newRow("weekly with EXDATE, a moved and a cancelled instance")
        << "weekly.ics"
        << QStringList { "2027-04-07..2027-04-07 水泳教室", "2027-04-15..2027-04-15 水泳教室 (振替)",
               "2027-04-21..2027-04-21 水泳教室", "2027-05-12..2027-05-12 水泳教室" };
    QTest::newRow("trips by DTEND and by DURATION, one begun before the period")
        << "trip.ics"
        << QStringList { "2027-03-30..2027-04-02 春休み", "2027-08-01..2027-08-04 北海道旅行",
               "2027-08-03..2027-08-04 キャンプ" };
    QTest::newRow("timed events across midnight, ending at midnight, in another zone, floating")
        << "midnight.ics"
        << QStringList { "2027-07-10..2027-07-11 夜行バス", "2027-07-12..2027-07-12 夕食会",
               "2027-07-15..2027-07-15 ニューヨークと電話", "2027-07-16..2027-07-17 流星群" };
}

void TestIcsImport::fillsTheDaysOfEachShape()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    const ReadResult result = readFixture(file);
    QVERIFY2(result.ok(), qPrintable(IcsImport::faultMessage(result, file)));
    QCOMPARE(described(result), expected);
    QCOMPARE(skips(result), QStringList());
}

void TestIcsImport::countsTimedEventsInTheGivenZone()
{
    const ReadResult result = readFixture(QStringLiteral("midnight.ics"), QTimeZone("America/New_York"));
    QVERIFY(result.ok());
    // The floating time stays at its wall time in any zone.
    QCOMPARE(described(result),
        QStringList({ "2027-07-10..2027-07-10 夜行バス", "2027-07-12..2027-07-12 夕食会",
            "2027-07-14..2027-07-14 ニューヨークと電話", "2027-07-16..2027-07-17 流星群" }));
}

void TestIcsImport::countsSkippedAndOutsideEvents()
{
    const ReadResult web = readFixture(QStringLiteral("webcalendar.ics"));
    QCOMPARE(web.events, 5);
    QCOMPARE(skips(web), QStringList());
    QCOMPARE(web.outside, 1);

    const ReadResult broken = readFixture(QStringLiteral("somebroken.ics"));
    QVERIFY(broken.ok());
    QCOMPARE(skips(broken),
        QStringList({ "9 行目: DTSTART が読めません (日付が壊れた予定)",
            "14 行目: DTSTART がありません (開始のない予定)", "18 行目: RRULE が読めません (規則が壊れた予定)" }));
    QCOMPARE(described(broken), QStringList({ "2027-09-01..2027-09-01 始業式", "2027-09-10..2027-09-10 避難訓練" }));
}

void TestIcsImport::refusesBadFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("not iCalendar") << "notcalendar.ics" << int(ReadResult::Fault::NotICalendar)
                                   << "「notcalendar.ics」は iCalendar のファイルではありません。";
    QTest::newRow("truncated") << "truncated.ics" << int(ReadResult::Fault::Truncated)
                               << "「truncated.ics」は途中で切れているか壊れているため読み込めません。";
    QTest::newRow("missing") << "nothere.ics" << int(ReadResult::Fault::CannotOpen) << "「nothere.ics」を開けません。";
}

void TestIcsImport::refusesBadFiles()
{
    QFETCH(QString, file);
    QFETCH(int, fault);
    QFETCH(QString, message);
    const ReadResult result = readFixture(file);
    QCOMPARE(int(result.fault), fault);
    QVERIFY(result.occurrences.isEmpty());
    QVERIFY2(
        IcsImport::faultMessage(result, file).startsWith(message), qPrintable(IcsImport::faultMessage(result, file)));
}

void TestIcsImport::refusesACalendarCutOffAfterAnother()
{
    QFile file(icalFixture(QStringLiteral("birthdays.ics")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const QByteArray cut = whole + whole.left(whole.indexOf("END:VEVENT"));
    QCOMPARE(IcsImport::readCalendar(cut, period2027(), tokyo).fault, ReadResult::Fault::Truncated);
    const QByteArray betweenEvents = whole + whole.left(whole.indexOf("BEGIN:VEVENT", whole.indexOf("END:VEVENT")));
    QCOMPARE(IcsImport::readCalendar(betweenEvents, period2027(), tokyo).fault, ReadResult::Fault::Truncated);
    const ReadResult two = IcsImport::readCalendar(whole + whole, period2027(), tokyo);
    QVERIFY(two.ok());
    QCOMPARE(two.occurrences.size(), 6);
}

void TestIcsImport::refusesAHugeFileWithoutReadingIt()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.ics")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(events(1, "DTSTART;VALUE=DATE:20270901\r\nSUMMARY:x\r\n")) > 0);
    // Sparse: 100 MB on paper, nothing on the disk.
    QVERIFY(file.resize(100 * 1024 * 1024));
    file.close();
    const ReadResult result = IcsImport::readCalendarFile(file.fileName(), period2027(), tokyo);
    QCOMPARE(result.fault, ReadResult::Fault::TooLarge);
    QVERIFY(IcsImport::faultMessage(result, QStringLiteral("huge.ics")).contains(QStringLiteral("大きすぎる")));
}

void TestIcsImport::refusesOverlongLinesBeforeParsing()
{
    const qsizetype limit = IcsImport::Limits().maximumLineBytes;
    const auto withDescription = [](qsizetype length) {
        QByteArray folded;
        for (qsizetype done = 0; done < length; done += 70)
            folded += (done == 0 ? "DESCRIPTION:" : " ") + QByteArray(std::min<qsizetype>(70, length - done), 'x')
                + "\r\n";
        return events(1, "DTSTART;VALUE=DATE:20270901\r\nSUMMARY:x\r\n" + folded);
    };
    // libical would take minutes over one line of 16 MB.
    const ReadResult oneLine
        = IcsImport::readCalendar(QByteArray(IcsImport::Limits().maximumFileBytes, 'x'), period2027(), tokyo);
    QCOMPARE(oneLine.fault, ReadResult::Fault::LineTooLong);
    QCOMPARE(IcsImport::faultMessage(oneLine, QStringLiteral("a.ics")),
        QStringLiteral("「a.ics」には長すぎる行があるため読み込めません (256 KB まで)。"));
    QCOMPARE(IcsImport::readCalendar(withDescription(limit + 100), period2027(), tokyo).fault,
        ReadResult::Fault::LineTooLong);
    const ReadResult longButFine = IcsImport::readCalendar(withDescription(limit / 2), period2027(), tokyo);
    QVERIFY(longButFine.ok());
    QCOMPARE(longButFine.occurrences.size(), 1);
}

void TestIcsImport::boundsAMillionEvents()
{
    // A million tiny events fit the size limit: the pre-scan refuses them
    // before libical builds a tree. The event limit holds for smaller files
    // of tiny events, and for many occurrences of plain rules.
    const QByteArray tiny = events(1000000, "DTSTART;VALUE=DATE:20270901\r\n");
    QVERIFY(tiny.size() < IcsImport::Limits().maximumFileBytes);
    QCOMPARE(IcsImport::readCalendar(tiny, period2027(), tokyo).fault, ReadResult::Fault::TooManyEvents);
    const QByteArray many = events(IcsImport::Limits().maximumEvents + 1, "DTSTART;VALUE=DATE:20270901\r\n");
    QVERIFY(many.size() < IcsImport::Limits().maximumFileBytes);
    QCOMPARE(IcsImport::readCalendar(many, period2027(), tokyo).fault, ReadResult::Fault::TooManyEvents);
    const QByteArray daily = events(1000, "DTSTART;VALUE=DATE:20270401\r\nRRULE:FREQ=DAILY\r\nSUMMARY:x\r\n");
    QCOMPARE(IcsImport::readCalendar(daily, period2027(), tokyo).fault, ReadResult::Fault::TooManyOccurrences);
    // A daily rule alone is no runaway: one occurrence a day.
    const ReadResult one = IcsImport::readCalendar(
        daily.left(daily.indexOf("END:VEVENT")) + "END:VEVENT\r\nEND:VCALENDAR\r\n", period2027(), tokyo);
    QVERIFY(one.ok());
    QCOMPARE(one.occurrences.size(), 366);
}

void TestIcsImport::readsALargeFileOnThreadsAsOnOne()
{
    // Weekly series at the start, the instances they move at the end, so
    // that the series and their moved instances are read on different threads.
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//JA\r\n";
    for (int i = 0; i < 2500; ++i) {
        text += "BEGIN:VEVENT\r\nUID:series-" + QByteArray::number(i) + "\r\nDTSTART;TZID=Asia/Tokyo:20270405T"
            + QByteArray::number(100000 + i % 10 * 10000)
            + "\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:" + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    }
    for (int i = 0; i < 2500; i += 100) {
        text += "BEGIN:VEVENT\r\nUID:series-" + QByteArray::number(i) + "\r\nRECURRENCE-ID;TZID=Asia/Tokyo:20270412T"
            + QByteArray::number(100000 + i % 10 * 10000)
            + "\r\nDTSTART;VALUE=DATE:20270413\r\nSUMMARY:moved\r\nEND:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    IcsImport::Limits one;
    one.maximumThreads = 1;
    IcsImport::Limits four;
    four.maximumThreads = 4;
    const ReadResult alone = IcsImport::readCalendar(text, period2027(), tokyo, one);
    const ReadResult shared = IcsImport::readCalendar(text, period2027(), tokyo, four);
    QVERIFY(alone.ok());
    QCOMPARE(alone.events, 2525);
    QCOMPARE(alone.occurrences.size(), 7500);
    QCOMPARE(described(shared), described(alone));
    QCOMPARE(described(alone).count(QStringLiteral("2027-04-13..2027-04-13 moved")), 25);
    QVERIFY(!described(alone).contains(QStringLiteral("2027-04-12..2027-04-12 0")));
    QVERIFY(described(alone).contains(QStringLiteral("2027-04-12..2027-04-12 1")));
}

void TestIcsImport::boundsWhatLibicalWouldSearchOrNest_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("skipped");
    const QByteArray header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//JA\r\n";
    const QByteArray footer = "END:VCALENDAR\r\n";
    const auto event = [](const QByteArray &body) { return "BEGIN:VEVENT\r\nUID:u\r\n" + body + "END:VEVENT\r\n"; };
    const QByteArray may = "DTSTART;VALUE=DATE:20270501\r\nSUMMARY:五月\r\n";
    const int none = int(ReadResult::Fault::None);
    const QStringList tooFine { "4 行目: 繰り返しが細かすぎます (s)" };
    const int damaged = int(ReadResult::Fault::Truncated);
    // libical would look for each of these until the year 2582.
    QTest::newRow("every hour of 30 February") << header
            + event("DTSTART:20270401T000000Z\r\nRRULE:FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30\r\nSUMMARY:s\r\n")
            + footer << none << QStringList() << tooFine;
    QTest::newRow("every minute of the first of the month") << header
            + event("DTSTART:20270401T000000Z\r\nRRULE:FREQ=MINUTELY;BYMONTHDAY=1;COUNT=2\r\nSUMMARY:s\r\n")
            + footer << none << QStringList() << tooFine;
    QTest::newRow("every hour of the first of the month") << header
            + event("DTSTART:20270401T000000Z\r\nRRULE:FREQ=HOURLY;BYMONTHDAY=1;COUNT=2\r\nSUMMARY:s\r\n")
            + footer << none << QStringList() << tooFine;
    QTest::newRow("every hour on Mondays is fine") << header
            + event("DTSTART:20270405T000000Z\r\nRRULE:FREQ=HOURLY;INTERVAL=12;BYDAY=MO;COUNT=2\r\nSUMMARY:月曜\r\n")
            + footer << none << QStringList { "2027-04-05..2027-04-05 月曜", "2027-04-05..2027-04-05 月曜" }
                                                   << QStringList();
    QByteArray dates;
    for (int i = 0; i <= IcsImport::Limits().maximumOccurrencesPerEvent; ++i)
        dates += "RDATE:"
            + QDateTime(QDate(2027, 5, 1), QTime(0, 0), QTimeZone::utc())
                  .addSecs(i * 60)
                  .toString("yyyyMMddTHHmmssZ")
                  .toLatin1()
            + "\r\n";
    QTest::newRow("dates of one event beyond its limit")
        << header + event("DTSTART:20270401T000000Z\r\nSUMMARY:多い\r\n" + dates) + footer << none << QStringList()
        << QStringList { "4 行目: 日付が多すぎます (多い)" };
    QString nested = "2027-05-01..2027-05-01 五月";
    QTest::newRow("components nested 12 deep") << header + QByteArray("BEGIN:X-A\r\n").repeated(12)
            + QByteArray("END:X-A\r\n").repeated(12) + event(may) + footer
                                               << none << QStringList { nested } << QStringList();
    // libical frees its tree recursively: a deep one overflows the stack.
    QTest::newRow("components nested 100 deep") << header + QByteArray("BEGIN:X-A\r\n").repeated(100)
            + QByteArray("END:X-A\r\n").repeated(100) + event(may)
            + footer << damaged << QStringList() << QStringList();
    QTest::newRow("alarms nested deep in an event") << header
            + event(may + QByteArray("BEGIN:VALARM\r\n").repeated(40) + QByteArray("END:VALARM\r\n").repeated(40))
            + footer << damaged << QStringList() << QStringList();
    QTest::newRow("nesting hidden by folding") << header + QByteArray("BEG\r\n IN:X-A\r\n").repeated(40)
            + QByteArray("E\r\n ND:X-A\r\n").repeated(40) + event(may) + footer
                                               << damaged << QStringList() << QStringList();
    // A zone west of the date line would move the event to the next day in Tokyo.
    QByteArray observances;
    for (int i = 0; i < 65; ++i)
        observances += "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nRRULE:FREQ=YEARLY;BYMONTH="
            + QByteArray::number(i % 12 + 1)
            + ";BYDAY=1SU\r\nTZOFFSETFROM:-1200\r\nTZOFFSETTO:-1200\r\nEND:STANDARD\r\n";
    const QByteArray westEvent = event("DTSTART;TZID=West:20270501T100000\r\nSUMMARY:西\r\n");
    QTest::newRow("a zone of a few observances is used")
        << header + "BEGIN:VTIMEZONE\r\nTZID:West\r\n" + observances.left(observances.indexOf("END:STANDARD") + 14)
            + "END:VTIMEZONE\r\n" + westEvent + footer
        << none << QStringList { "2027-05-02..2027-05-02 西" } << QStringList();
    QTest::newRow("a zone of 65 observances counts as unknown")
        << header + "BEGIN:VTIMEZONE\r\nTZID:West\r\n" + observances + "END:VTIMEZONE\r\n" + westEvent + footer << none
        << QStringList { "2027-05-01..2027-05-01 西" } << QStringList();
    QTest::newRow("a zone whose rule runs by the hour counts as unknown") << header
            + "BEGIN:VTIMEZONE\r\nTZID:West\r\nBEGIN:STANDARD\r\nDTSTART:20270101T000000\r\nRRULE:FREQ=HOURLY\r\n"
              "TZOFFSETFROM:-1200\r\nTZOFFSETTO:-1200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
            + westEvent + footer << none << QStringList { "2027-05-01..2027-05-01 西" }
                                                                          << QStringList();
}

void TestIcsImport::boundsWhatLibicalWouldSearchOrNest()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, fault);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, skipped);
    const ReadResult result = IcsImport::readCalendar(contents, period2027(), tokyo);
    QCOMPARE(int(result.fault), fault);
    QCOMPARE(described(result), expected);
    QCOMPARE(skips(result), skipped);
}

void TestIcsImport::boundsTheStepsOfAllRulesTogether_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("fault");
    QTest::newRow("within") << 2 << int(ReadResult::Fault::None);
    QTest::newRow("beyond") << 3 << int(ReadResult::Fault::RunawayRule);
}

// Each rule within its own steps, but together more than a file may take.
void TestIcsImport::boundsTheStepsOfAllRulesTogether()
{
    QFETCH(int, series);
    QFETCH(int, fault);
    IcsImport::Limits limits;
    limits.maximumRuleSteps = 600;
    limits.maximumRuleStepsInAll = 1000;
    // 500 days from 2020, all before the period.
    const QByteArray text
        = events(series, "DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=DAILY;COUNT=500\r\nSUMMARY:x\r\n");
    const ReadResult result = IcsImport::readCalendar(text, period2027(), tokyo, limits);
    QCOMPARE(int(result.fault), fault);
    QCOMPARE(result.outside, result.ok() ? series : 0);
}

void TestIcsImport::appliesTheChosenLineAndRule_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("existing");
    QTest::addColumn<QString>("memo1");
    QTest::addColumn<QString>("memo2");
    using IcsImport::Existing;
    QTest::newRow("line 2, append") << 2 << int(Existing::Append) << "憲法記念日"
                                    << "買い物・運動会";
    QTest::newRow("line 2, replace") << 2 << int(Existing::Replace) << "憲法記念日"
                                     << "運動会";
    QTest::newRow("line 2, keep") << 2 << int(Existing::Keep) << "憲法記念日"
                                  << "買い物";
    QTest::newRow("line 1, append") << 1 << int(Existing::Append) << "憲法記念日・運動会"
                                    << "買い物";
    QTest::newRow("line 1, keep") << 1 << int(Existing::Keep) << "憲法記念日"
                                  << "買い物";
}

void TestIcsImport::appliesTheChosenLineAndRule()
{
    QFETCH(int, line);
    QFETCH(int, existing);
    QFETCH(QString, memo1);
    QFETCH(QString, memo2);
    CalendarModel model = emptyCalendar2027();
    *model.cellAt(QDate(2027, 5, 3)) = DayCell { -1, QStringLiteral("憲法記念日"), QStringLiteral("買い物") };
    IcsImport::Options options;
    options.memoLine = line;
    options.existing = static_cast<IcsImport::Existing>(existing);
    const QList<Occurrence> imported { dayEvent(QDate(2027, 5, 3), QDate(2027, 5, 4), QStringLiteral("運動会")) };
    QCOMPARE(IcsImport::apply(model, imported, options).placed, 1);
    QCOMPARE(*model.cellAt(QDate(2027, 5, 3)), (DayCell { -1, memo1, memo2 }));
    // An empty line takes the import whatever the rule.
    const DayCell next = *model.cellAt(QDate(2027, 5, 4));
    QCOMPARE(line == 1 ? next.memo1 : next.memo2, QStringLiteral("運動会"));
    QCOMPARE(next.flag, qint16(0));
}

void TestIcsImport::appendsOnlyWhatTheLineLacks_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("imported");
    QTest::addColumn<QString>("memo2");
    QTest::newRow("the same text") << "買い物"
                                   << "買い物"
                                   << "買い物";
    QTest::newRow("one of the joined texts") << "買い物・運動会"
                                             << "運動会"
                                             << "買い物・運動会";
    QTest::newRow("the whole joined line") << "買い物・運動会"
                                           << "買い物・運動会"
                                           << "買い物・運動会";
    QTest::newRow("partly new") << "買い物"
                                << "買い物・運動会"
                                << "買い物・運動会";
    QTest::newRow("new") << "買い物"
                         << "運動会"
                         << "買い物・運動会";
    QTest::newRow("held only inside a longer text") << "運動会の準備"
                                                    << "運動会"
                                                    << "運動会の準備・運動会";
}

void TestIcsImport::appendsOnlyWhatTheLineLacks()
{
    QFETCH(QString, held);
    QFETCH(QString, imported);
    QFETCH(QString, memo2);
    CalendarModel model = emptyCalendar2027();
    const QDate day(2027, 5, 3);
    model.cellAt(day)->memo2 = held;
    IcsImport::apply(model, { dayEvent(day, day, imported) }, IcsImport::Options());
    QCOMPARE(model.cellAt(day)->memo2, memo2);
}

void TestIcsImport::exportReadBackIntoTheSameCalendarChangesNothing()
{
    CalendarModel model = emptyCalendar2027();
    *model.cellAt(QDate(2027, 5, 3)) = DayCell { -1, QStringLiteral("憲法記念日"), QStringLiteral("買い物・運動会") };
    *model.cellAt(QDate(2027, 6, 9)) = DayCell { 0, QString(), QStringLiteral("歯医者 😀") };
    *model.cellAt(QDate(2027, 7, 1)) = DayCell { -1, QString(), QString() };
    model.month(1).monthMemo = QStringLiteral("五月の予定\n二行目");
    const CalendarModel before = model;
    const ReadResult read
        = IcsImport::readCalendar(IcsExport::write(model, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), calendarId),
            model.period(), QTimeZone::systemTimeZone());
    QVERIFY(read.ok());
    QCOMPARE(IcsImport::apply(model, read.occurrences, IcsImport::Options()).placed, 4);
    for (QDate day = model.period().firstDay; day <= model.period().lastDay; day = day.addDays(1))
        QCOMPARE(*model.cellAt(day), *before.cellAt(day));
    for (int month = 0; month < CalendarModel::MonthCount; ++month)
        QCOMPARE(model.month(month), before.month(month));
}

void TestIcsImport::joinsEventsOfOneDayInOrderOfStart()
{
    const ReadResult result = readFixture(QStringLiteral("trip.ics"));
    CalendarModel model = emptyCalendar2027();
    IcsImport::apply(model, result.occurrences, IcsImport::Options());
    QCOMPARE(model.cellAt(QDate(2027, 8, 3))->memo2, QStringLiteral("北海道旅行・キャンプ"));
    QCOMPARE(model.cellAt(QDate(2027, 8, 5))->memo2, QString());

    CalendarModel byStart = emptyCalendar2027();
    const QDate day(2027, 10, 10);
    Occurrence evening = dayEvent(day, day, QStringLiteral("夕方"), 0);
    evening.start += 18 * 3600;
    Occurrence morning = dayEvent(day, day, QStringLiteral("朝"), 1);
    morning.start += 8 * 3600;
    // apply keeps the order it is given; the reader sorts by start.
    IcsImport::apply(byStart, { morning, evening }, IcsImport::Options());
    QCOMPARE(byStart.cellAt(day)->memo2, QStringLiteral("朝・夕方"));
}

void TestIcsImport::boundsTheLengthOfImportedMemos_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QStringList>("summaries");
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("memo");
    using IcsImport::Existing;
    QTest::newRow("events of one day, cut") << QString() << QStringList { "あいうえお", "かきくけこ", "さしすせそ" }
                                            << int(Existing::Append) << 8 << "あいうえお・かき";
    QTest::newRow("no blank left at the end of a cut")
        << QString() << QStringList { "abc   def" } << int(Existing::Append) << 5 << "abc";
    QTest::newRow("a character outside the BMP is not split")
        << QString() << QStringList { "1234567🎂" } << int(Existing::Append) << 8 << "1234567";
    QTest::newRow("appended to a short memo, cut")
        << "ab" << QStringList { "cdefghij" } << int(Existing::Append) << 8 << "ab・cdefg";
    QTest::newRow("a longer memo there before is kept whole")
        << "0123456789" << QStringList { "x" } << int(Existing::Append) << 8 << "0123456789";
    QTest::newRow("replacing, cut") << "0123456789" << QStringList { "abcdefghij" } << int(Existing::Replace) << 8
                                    << "abcdefgh";
    const QString long600 = QString(600, QChar(0x3042));
    QTest::newRow("the default limit") << QString() << QStringList { long600, long600, long600 }
                                       << int(Existing::Append) << int(IcsImport::Options().maximumMemoLength)
                                       << (long600 + IcsImport::Joiner + long600).left(1024);
}

void TestIcsImport::boundsTheLengthOfImportedMemos()
{
    QFETCH(QString, existing);
    QFETCH(QStringList, summaries);
    QFETCH(int, rule);
    QFETCH(int, limit);
    QFETCH(QString, memo);
    CalendarModel model = emptyCalendar2027();
    const QDate day(2027, 6, 1);
    model.cellAt(day)->memo2 = existing;
    model.month(2).monthMemo = existing;
    QList<Occurrence> occurrences;
    for (const QString &summary : summaries) {
        occurrences << dayEvent(day, day, summary, int(occurrences.size()));
        Occurrence monthMemo = occurrences.last();
        monthMemo.origin = Occurrence::Origin::ExportedMonthMemo;
        monthMemo.memo1 = summary;
        occurrences << monthMemo;
    }
    IcsImport::Options options;
    options.existing = static_cast<IcsImport::Existing>(rule);
    options.maximumMemoLength = limit;
    IcsImport::apply(model, occurrences, options);
    QCOMPARE(model.cellAt(day)->memo2, memo);
    QCOMPARE(model.month(2).monthMemo, memo);
}

void TestIcsImport::marksHolidaysWhenAsked()
{
    const ReadResult result = readFixture(QStringLiteral("trip.ics"));
    CalendarModel plain = emptyCalendar2027();
    IcsImport::apply(plain, result.occurrences, IcsImport::Options());
    QVERIFY(!plain.cellAt(QDate(2027, 8, 1))->isHoliday());

    CalendarModel marked = emptyCalendar2027();
    IcsImport::Options options;
    options.markHolidays = true;
    IcsImport::apply(marked, result.occurrences, options);
    for (const QDate &day : { QDate(2027, 8, 1), QDate(2027, 8, 4), QDate(2027, 4, 1) })
        QCOMPARE(marked.cellAt(day)->flag, qint16(-1));
    QVERIFY(!marked.cellAt(QDate(2027, 8, 5))->isHoliday());
}

void TestIcsImport::writesOnlyTheDaysOfThePeriod()
{
    const ReadResult result = readFixture(QStringLiteral("trip.ics"));
    CalendarModel model = emptyCalendar2027();
    // 2027-03-30 and 31 have cells (the first grid's leading days) but lie before the period.
    QVERIFY(model.cellAt(QDate(2027, 3, 30)) != nullptr);
    IcsImport::apply(model, result.occurrences, IcsImport::Options());
    QCOMPARE(model.cellAt(QDate(2027, 3, 30))->memo2, QString());
    QCOMPARE(model.cellAt(QDate(2027, 3, 31))->memo2, QString());
    QCOMPARE(model.cellAt(QDate(2027, 4, 1))->memo2, QStringLiteral("春休み"));
}

void TestIcsImport::keepsWhatCp932CannotHoldThroughTheDayDataFile()
{
    const ReadResult result = readFixture(QStringLiteral("webcalendar.ics"));
    CalendarModel model = emptyCalendar2027();
    IcsImport::apply(model, result.occurrences, IcsImport::Options());
    const QString birthday = model.cellAt(QDate(2027, 5, 10))->memo2;
    QVERIFY(birthday.startsWith(QStringLiteral("🎂 ")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIKO.CSV"));
    QVERIFY(saveDayData(model, path).ok);
    CalendarModel reloaded = emptyCalendar2027();
    loadDayData(reloaded, path);
    QCOMPARE(reloaded.cellAt(QDate(2027, 5, 10))->memo2, birthday);
    QCOMPARE(reloaded.cellAt(QDate(2027, 5, 3))->memo2, QStringLiteral("運動会, お弁当; 7時集合"));
}

void TestIcsImport::givesTheImportBackThroughTheExport_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("memo1");
    QTest::addColumn<QString>("memo2");
    QTest::newRow("the export's own line break")
        << QByteArray("X-PIKO-KIND:DAY\r\nX-PIKO-MEMO1:一行目\\n二行目\r\n") << "一行目\n二行目" << QString();
    QTest::newRow("a bare CR inside the line")
        << QByteArray("X-PIKO-KIND:DAY\r\nX-PIKO-MEMO1:一行目\r二行目\r\n") << "一行目\n二行目" << QString();
    QTest::newRow("control characters libical drops")
        << QByteArray("X-PIKO-KIND:DAY\r\nX-PIKO-MEMO2:\x01朝\f夕方\b夜\r\n") << QString() << "朝夕方夜";
    QTest::newRow("control characters in a foreign summary")
        << QByteArray("SUMMARY:朝\f夕方\x7f夜\r\n") << QString() << "朝夕方夜";
    QTest::newRow("a foreign summary with a bare CR") << QByteArray("SUMMARY:朝\r夕方\r\n") << QString() << "朝 夕方";
}

// What an import leaves, exported and imported into an empty calendar, comes back as it was.
void TestIcsImport::givesTheImportBackThroughTheExport()
{
    QFETCH(QByteArray, event);
    QFETCH(QString, memo1);
    QFETCH(QString, memo2);
    const QDate day(2027, 9, 1);
    const ReadResult first = IcsImport::readCalendar(
        events(1, "UID:a@test\r\nDTSTART;VALUE=DATE:20270901\r\n" + event), period2027(), tokyo);
    QVERIFY(first.ok());
    CalendarModel imported = emptyCalendar2027();
    IcsImport::apply(imported, first.occurrences, IcsImport::Options());
    QCOMPARE(*imported.cellAt(day), (DayCell { 0, memo1, memo2 }));

    const QByteArray exported = IcsExport::write(imported, QDateTime(day.startOfDay(QTimeZone::utc())), calendarId);
    const ReadResult second = IcsImport::readCalendar(exported, period2027(), tokyo);
    QVERIFY(second.ok());
    CalendarModel again = emptyCalendar2027();
    IcsImport::apply(again, second.occurrences, IcsImport::Options());
    QCOMPARE(*again.cellAt(day), *imported.cellAt(day));
}

void TestIcsImport::datesTextShowsTheRange()
{
    QCOMPARE(IcsImport::datesText(dayEvent(QDate(2027, 5, 3), QDate(2027, 5, 3), {})), QStringLiteral("2027/05/03"));
    QCOMPARE(
        IcsImport::datesText(dayEvent(QDate(2027, 8, 1), QDate(2027, 8, 4), {})), QStringLiteral("2027/08/01～08/04"));
    QCOMPARE(IcsImport::datesText(dayEvent(QDate(2027, 12, 30), QDate(2028, 1, 2), {})),
        QStringLiteral("2027/12/30～2028/01/02"));
}

QTEST_GUILESS_MAIN(TestIcsImport)
#include "tst_icalendarimport.moc"
