// SPDX-License-Identifier: MIT
// The import of files in the shapes that web calendars, desktop mail
// programs, phones and old Japanese programs export, with their damage.
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"
#include "tests/icalendarfixtures.h"

#include <QFile>
#include <QTest>

using IcsImport::Occurrence;
using IcsImport::ReadResult;

namespace {
// The reader gets this zone in each test, so a time in UTC or another zone is placed on its Tokyo
// date: 23:59 UTC on 30 June lands on 1 July.
const QTimeZone tokyo("Asia/Tokyo");
const QByteArray calendarId = "0123456789abcdef0123456789abcdef";

QByteArray calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//JA\r\n" + events + "END:VCALENDAR\r\n";
}

// A literal's bytes, NUL bytes inside it included.
template<size_t N> QByteArray bytes(const char (&text)[N])
{
    // N counts the terminator that the compiler adds to a literal, so N - 1 leaves it out.
    // Building a QByteArray from the bare pointer would instead stop at the first NUL inside the
    // text.
    return QByteArray(text, N - 1);
}

// The body must end with CRLF, or END:VEVENT would run on into its last property.
QByteArray vevent(const QByteArray &body)
{
    return "BEGIN:VEVENT\r\n" + body + "END:VEVENT\r\n";
}

// The day's cells after importing with the default options.
QString memo2Of(const ReadResult &result, const QDate &day)
{
    // Starts from a fresh empty calendar, so the result holds nothing but what this import wrote.
    // The cell pointer is used unchecked: the day must lie within the calendar's period.
    CalendarModel model = emptyCalendar2027();
    IcsImport::apply(model, result.occurrences, IcsImport::Options());
    return model.cellAt(day)->memo2;
}
} // namespace

// Each test is a slot, and where a slot of the same name ending in _data exists, Qt Test runs the
// test once per row of that table. The tests share no changing state: each run builds its own
// text, reads it into a ReadResult, and usually applies the occurrences to a new model whose
// cells, pictures or counts it then compares. A column's type must match the type its QFETCH
// names, and the names must agree too.
class TestIcsRealFiles : public QObject
{
    Q_OBJECT

private slots:
    void landsAsItsCleanedCopyDoes_data();
    void landsAsItsCleanedCopyDoes();
    void readsEventsWhoseOtherPropertiesAreBroken_data();
    void readsEventsWhoseOtherPropertiesAreBroken();
    void placesEachShapeOfDates_data();
    void placesEachShapeOfDates();
    void readsUtf8AndCp932AndRefusesOthers_data();
    void readsUtf8AndCp932AndRefusesOthers();
    void acceptsALineOfExactlyTheLimit();
    void countsWhatItPlaces_data();
    void countsWhatItPlaces();
    void writesAHolidayNameOnlyOnce_data();
    void writesAHolidayNameOnlyOnce();
    void carriesTheMonthsPictures_data();
    void carriesTheMonthsPictures();
    void letsAnEditedSummaryWinOverTheCopy_data();
    void letsAnEditedSummaryWinOverTheCopy();
    void readsTheCalendarsOwnLinesAsOtherProgramsSaveThem_data();
    void readsTheCalendarsOwnLinesAsOtherProgramsSaveThem();
};

void TestIcsRealFiles::landsAsItsCleanedCopyDoes_data()
{
    QTest::addColumn<QString>("file");
    // Counts occurrences that fall in the period, not events: each instance of a repeating event
    // adds one.
    QTest::addColumn<int>("inPeriod");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<bool>("cp932");
    // Empty DESCRIPTION and LOCATION in every event, GEO:abc, ATTENDEE;CN=x:,
    // an empty X- property, an all-day trip, a weekly meeting with EXDATEs and
    // a moved instance.
    QTest::newRow("web calendar") << "webexport" << 8 << QStringList() << false;
    // "Tokyo Standard Time" with its VTIMEZONE, "Eastern Standard Time" without.
    QTest::newRow("desktop mail program") << "desktopexport" << 3 << QStringList() << false;
    // The test's check for replacement characters covers this row too, so an emoji that decoding
    // lost would fail it.
    QTest::newRow("phone with alarms and emoji") << "phoneexport" << 3 << QStringList() << false;
    QTest::newRow("Shift_JIS") << "shiftjis" << 2 << QStringList() << true;
    // The bad rule costs only its own event. The two others land, and the message names the line
    // of the skipped one; the cleaned copy must read without a message.
    QTest::newRow("one minutely rule among good events")
        << "minutely" << 2 << QStringList { "9 行目: 繰り返しが細かすぎます (毎分)" } << false;
}

void TestIcsRealFiles::landsAsItsCleanedCopyDoes()
{
    QFETCH(QString, file);
    QFETCH(int, inPeriod);
    QFETCH(QStringList, skipped);
    QFETCH(bool, cp932);
    // Each fixture comes as a pair, the exported file and a copy with the damage taken out. Both
    // go through the same reader, so the copy serves as the expected result and a new row needs
    // both files.
    const ReadResult dirty = IcsImport::readCalendarFile(icalFixture(file + ".ics"), period2027(), tokyo);
    const ReadResult clean = IcsImport::readCalendarFile(icalFixture(file + ".clean.ics"), period2027(), tokyo);
    QVERIFY2(dirty.ok(), qPrintable(IcsImport::faultMessage(dirty, file)));
    QVERIFY(clean.ok());
    // Compared before the counts and the models, so that a difference shows as readable dates and
    // names rather than as a number or a whole written file.
    QCOMPARE(described(dirty), described(clean));
    QCOMPARE(dirty.occurrences.size(), inPeriod);
    QCOMPARE(skips(dirty), skipped);
    QCOMPARE(skips(clean), QStringList());
    QCOMPARE(dirty.readAsCp932, cp932);
    // The cleaned copy has to be readable as UTF-8 even where the original is Shift_JIS; otherwise
    // the pair would not compare two decodings.
    QVERIFY(!clean.readAsCp932);
    // A replacement character stands where a decoder could not make sense of the bytes, so its
    // presence would mean that part of a name was lost.
    for (const Occurrence &occurrence : dirty.occurrences)
        QVERIFY2(!occurrence.summary.contains(QChar::ReplacementCharacter), qPrintable(occurrence.summary));
    // Equal descriptions do not prove equal results in the calendar, so both imports are also
    // applied to empty models and compared in the form in which day data is saved.
    CalendarModel fromDirty = emptyCalendar2027();
    CalendarModel fromClean = emptyCalendar2027();
    IcsImport::apply(fromDirty, dirty.occurrences, IcsImport::Options());
    IcsImport::apply(fromClean, clean.occurrences, IcsImport::Options());
    QCOMPARE(writeDayData(fromDirty), writeDayData(fromClean));
}

void TestIcsRealFiles::readsEventsWhoseOtherPropertiesAreBroken_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("skipped");
    // The same single day for all the harmless rows: a broken property that does not affect the
    // date must change neither the day nor the name.
    const QStringList lands { "2027-05-03..2027-05-03 運動会" };
    QTest::newRow("empty DESCRIPTION") << QByteArray("DESCRIPTION:\r\n") << lands << QString();
    QTest::newRow("empty LOCATION") << QByteArray("LOCATION:\r\n") << lands << QString();
    QTest::newRow("bad GEO") << QByteArray("GEO:abc\r\n") << lands << QString();
    QTest::newRow("attendee without address") << QByteArray("ATTENDEE;CN=x:\r\n") << lands << QString();
    QTest::newRow("empty X- property") << QByteArray("X-SOMETHING:\r\n") << lands << QString();
    QTest::newRow("bad STATUS and CATEGORIES") << QByteArray("STATUS:\r\nCATEGORIES:\r\n") << lands << QString();
    QTest::newRow("an alarm without action")
        << QByteArray("BEGIN:VALARM\r\nTRIGGER:\r\nEND:VALARM\r\n") << lands << QString();
    // Needs bytes(), as the plain constructor would cut the line at the NUL and lose its CRLF,
    // joining SUMMARY to it.
    QTest::newRow("NUL in an X- line") << bytes("X-NOTE:a\0b\r\n") << lands << QString();
    // The properties that decide where the event lands make it unreadable.
    QTest::newRow("bad DTEND") << QByteArray("DTEND:2027\r\n") << QStringList() << "DTEND が読めません";
    // P1Q has a number but no unit that a duration knows.
    QTest::newRow("bad DURATION") << QByteArray("DURATION:P1Q\r\n") << QStringList() << "DURATION が読めません";
    QTest::newRow("bad RRULE") << QByteArray("RRULE:FREQ=SOMETIMES\r\n") << QStringList() << "RRULE が読めません";
    QTest::newRow("bad RDATE") << QByteArray("RDATE:20270601T1\r\n") << QStringList() << "RDATE が読めません";
    // One bad value spoils the whole property. Dropping only the bad one would apply half of the
    // user's exceptions, so the event is reported and left out.
    QTest::newRow("one bad EXDATE of two")
        << QByteArray("EXDATE;VALUE=DATE:20270503,2027\r\n") << QStringList() << "EXDATE が読めません";
    QTest::newRow("bad RECURRENCE-ID") << QByteArray("RECURRENCE-ID:x\r\n") << QStringList()
                                       << "RECURRENCE-ID が読めません";
    // The eight digits have the right form, but February has no 30th: the value has to be checked
    // as a date, not just as digits.
    QTest::newRow("an impossible date") << QByteArray("EXDATE;VALUE=DATE:20270230\r\n") << QStringList()
                                        << "EXDATE が読めません";
}

// A file's events land as the same file without the broken lines would.
void TestIcsRealFiles::readsEventsWhoseOtherPropertiesAreBroken()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    QFETCH(QString, skipped);
    // A good event stands on either side of the tested one, to show that reading goes on after a
    // skipped event and that the damage does not spread.
    const QByteArray good = vevent("UID:g\r\nDTSTART;VALUE=DATE:20270601\r\nSUMMARY:前\r\n");
    const QByteArray after = vevent("UID:h\r\nDTSTART;VALUE=DATE:20270602\r\nSUMMARY:後\r\n");
    const QByteArray text
        = calendar(good + vevent("UID:u\r\nDTSTART;VALUE=DATE:20270503\r\n" + line + "SUMMARY:運動会\r\n") + after);
    const ReadResult result = IcsImport::readCalendar(text, period2027(), tokyo);
    QVERIFY(result.ok());
    // The result is in date order, not file order: the event of 3 May is second in the text but
    // comes first here.
    QCOMPARE(described(result),
        QStringList(expected) << "2027-06-01..2027-06-01 前"
                              << "2027-06-02..2027-06-02 後");
    QCOMPARE(skips(result), skipped.isEmpty() ? QStringList() : QStringList { "9 行目: " + skipped + " (運動会)" });
    // The count includes an event that was skipped, so it is 3 in each row.
    QCOMPARE(result.events, 3);
}

void TestIcsRealFiles::placesEachShapeOfDates_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    // A plain date in DTEND is exclusive, so 20270504 alone would leave just 3 May. The time of
    // noon reaches into 4 May, and that day is filled as well.
    QTest::newRow("a whole day with a timed end fills the day it ends in") << QByteArray(
        "DTSTART;VALUE=DATE:20270503\r\nDTEND:20270504T120000\r\n") << QStringList { "2027-05-03..2027-05-04 x" };
    // 36 hours from the start of 3 May end at noon on 4 May, so the second day is only half used
    // but still filled.
    QTest::newRow("a whole day of P1DT12H fills two days")
        << QByteArray("DTSTART;VALUE=DATE:20270503\r\nDURATION:P1DT12H\r\n")
        << QStringList { "2027-05-03..2027-05-04 x" };
    // The rule gives 3, 10 and 17 May. The exception has no time, yet it removes the instance at
    // 10:00 on its day. The removed instance still uses up one of COUNT, so nothing appears on 24
    // May.
    QTest::newRow("a whole-day EXDATE removes a timed weekly instance") << QByteArray(
        "DTSTART;TZID=Asia/Tokyo:20270503T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
        "EXDATE;VALUE=DATE:20270510\r\n") << QStringList { "2027-05-03..2027-05-03 x", "2027-05-17..2027-05-17 x" };
    // 23:59:59 UTC on 30 June is 08:59:59 on 1 July in Tokyo, hence the later date.
    QTest::newRow("a leap second is read as the second before")
        << QByteArray("DTSTART:20270630T235960Z\r\n") << QStringList { "2027-07-01..2027-07-01 x" };
    QTest::newRow("a NUL inside a summary is dropped") << bytes("DTSTART;VALUE=DATE:20270503\r\nSUMMARY:運\0動会\r\n")
                                                       << QStringList { "2027-05-03..2027-05-03 運動会" };
    // New York is on summer time, four hours behind UTC, so 11:00 is 15:00 UTC, which is midnight
    // at the start of 4 May in Tokyo. Taking the time as Tokyo's own would leave the event on 3
    // May.
    QTest::newRow("a Windows zone name without VTIMEZONE")
        << QByteArray("DTSTART;TZID=\"Eastern Standard Time\":20270503T110000\r\n")
        << QStringList { "2027-05-04..2027-05-04 x" };
}

void TestIcsRealFiles::placesEachShapeOfDates()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    // Rows that test the name bring their own SUMMARY; the others get x, so that no event has two
    // or none.
    const QByteArray summary = body.contains("SUMMARY") ? QByteArray() : QByteArray("SUMMARY:x\r\n");
    const ReadResult result
        = IcsImport::readCalendar(calendar(vevent("UID:u\r\n" + body + summary)), period2027(), tokyo);
    QVERIFY(result.ok());
    QCOMPARE(skips(result), QStringList());
    QCOMPARE(described(result), expected);
}

void TestIcsRealFiles::readsUtf8AndCp932AndRefusesOthers_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("cp932");
    const QByteArray before
        = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270503\r\nSUMMARY:";
    const QByteArray after = "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const int none = int(ReadResult::Fault::None);
    QTest::newRow("UTF-8") << before + "運動会" + after << none << "運動会" << false;
    QTest::newRow("UTF-8 with a byte-order mark")
        << "\xEF\xBB\xBF" + before + "運動会" + after << none << "運動会" << false;
    // 運動会 and a half-width katakana in Shift_JIS.
    QTest::newRow("Shift_JIS") << before + "\x89\x5E\x93\xAE\x89\xEF \xB6" + after << none << "運動会 ｶ" << true;
    // 0x89 cannot begin a character in UTF-8, and in Shift_JIS it needs a second byte, which a
    // carriage return cannot be. If the lines were unfolded before the check, the X after the fold
    // would pair with it and the damage would pass as a character.
    QTest::newRow("neither: a lone lead byte before a line break")
        << before + "\x89\r\n X" + after << int(ReadResult::Fault::NotText) << QString() << false;
}

void TestIcsRealFiles::readsUtf8AndCp932AndRefusesOthers()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, fault);
    QFETCH(QString, memo);
    QFETCH(bool, cp932);
    const ReadResult result = IcsImport::readCalendar(contents, period2027(), tokyo);
    QCOMPARE(int(result.fault), fault);
    QCOMPARE(result.readAsCp932, cp932);
    // A refused file has no memo to compare, so the row ends after its message. The file name is
    // handed in because the reader was given only bytes.
    if (!result.ok()) {
        QCOMPARE(IcsImport::faultMessage(result, QStringLiteral("a.ics")),
            QStringLiteral("「a.ics」は UTF-8 でも Shift_JIS でもない文字を含むため読み込めません (5 行目)。"));
        return;
    }
    QCOMPARE(memo2Of(result, QDate(2027, 5, 3)), memo);
}

void TestIcsRealFiles::acceptsALineOfExactlyTheLimit()
{
    IcsImport::Limits limits;
    limits.maximumLineBytes = 1000;
    // Builds a SUMMARY whose unfolded length is exactly contentBytes: the property name and colon
    // take 8 of them and the rest are x.
    const auto withSummary = [](qsizetype contentBytes) {
        const QByteArray line = "SUMMARY:" + QByteArray(contentBytes - 8, 'x');
        // Folded, as a real file would be: the folds count for nothing.
        QByteArray folded;
        // Cuts the line into pieces of 70 bytes, and each piece after the first starts with the
        // space that marks a continuation. For 1000 bytes that makes 15 lines, whose 14 folds add
        // 42 bytes that must not count towards the limit.
        for (qsizetype i = 0; i < line.size(); i += 70)
            folded += (i == 0 ? "" : " ") + line.mid(i, 70) + "\r\n";
        return calendar(vevent("DTSTART;VALUE=DATE:20270503\r\n" + folded));
    };
    const ReadResult exact = IcsImport::readCalendar(withSummary(1000), period2027(), tokyo, limits);
    QVERIFY(exact.ok());
    QCOMPARE(exact.occurrences.size(), 1);
    // 1000 bytes less the 8 of the name and colon. A space left over from a fold would make it
    // longer.
    QCOMPARE(exact.occurrences.first().summary.size(), 992);
    // One byte over the limit refuses the whole file, not just the event.
    QCOMPARE(
        IcsImport::readCalendar(withSummary(1001), period2027(), tokyo, limits).fault, ReadResult::Fault::LineTooLong);
}

void TestIcsRealFiles::countsWhatItPlaces_data()
{
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<int>("existing");
    QTest::addColumn<bool>("markHolidays");
    QTest::addColumn<QString>("counts");
    const QByteArray named = vevent("UID:a\r\nDTSTART;VALUE=DATE:20270503\r\nSUMMARY:運動会\r\n");
    const QByteArray unnamed = vevent("UID:b\r\nDTSTART;VALUE=DATE:20270504\r\nDESCRIPTION:説明だけ\r\n");
    // Falls on 1 June, the day whose second line the test fills beforehand. The two dates must
    // stay the same for the last two rows to mean anything.
    const QByteArray taken = vevent("UID:c\r\nDTSTART;VALUE=DATE:20270601\r\nSUMMARY:遠足\r\n");
    const QByteArray weekly
        = vevent("UID:d\r\nDTSTART;VALUE=DATE:20270701\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:水泳\r\n");
    const int append = int(IcsImport::Existing::Append);
    const int keep = int(IcsImport::Existing::Keep);
    // The weekly event fills 1, 8, 15 and 22 July but adds one to the count, so the total is 2 and
    // not 5.
    QTest::newRow("a named event and its repeats count once each")
        << named + weekly << append << false << "入れた予定 2 件";
    // The DESCRIPTION does not stand in for the missing name; the event is counted apart, as one
    // that leaves the calendar unchanged.
    QTest::newRow("an event without SUMMARY puts nothing")
        << named + unnamed << append << false << "入れた予定 1 件、件名のない予定 1 件 (何も入りません)";
    // The mark on the day is a change in itself, so the event without a name now counts as placed
    // and the clause about missing names disappears.
    QTest::newRow("without SUMMARY but made a holiday puts a mark")
        << named + unnamed << append << true << "入れた予定 2 件";
    QTest::newRow("kept: the line is taken")
        << named + taken << keep << false << "入れた予定 1 件、メモがすでにあり入れなかった予定 1 件";
    QTest::newRow("appended to the taken line") << named + taken << append << false << "入れた予定 2 件";
}

void TestIcsRealFiles::countsWhatItPlaces()
{
    QFETCH(QByteArray, events);
    QFETCH(int, existing);
    QFETCH(bool, markHolidays);
    QFETCH(QString, counts);
    const ReadResult result = IcsImport::readCalendar(calendar(events), period2027(), tokyo);
    QVERIFY(result.ok());
    CalendarModel model = emptyCalendar2027();
    // Set in each row, though it matters only to those with the event of 1 June: there it decides
    // between keeping the old text and adding to it.
    model.cellAt(QDate(2027, 6, 1))->memo2 = QStringLiteral("買い物");
    IcsImport::Options options;
    options.existing = static_cast<IcsImport::Existing>(existing);
    options.markHolidays = markHolidays;
    QCOMPARE(IcsImport::appliedText(IcsImport::apply(model, result.occurrences, options)), counts);
}

void TestIcsRealFiles::writesAHolidayNameOnlyOnce_data()
{
    QTest::addColumn<bool>("markHolidays");
    QTest::addColumn<QString>("memo2");
    // The empty memo2 means that the name was recognised in the first line and not put into the
    // second.
    QTest::newRow("as holidays: the fill's name is not written again") << true << QString();
    QTest::newRow("as plain events: the line takes it") << false << "元日";
}

// A holiday feed imported on top of the general fill, which wrote 元日 in line 1.
void TestIcsRealFiles::writesAHolidayNameOnlyOnce()
{
    QFETCH(bool, markHolidays);
    QFETCH(QString, memo2);
    const ReadResult result
        = IcsImport::readCalendar(calendar(vevent("UID:a\r\nDTSTART;VALUE=DATE:20280101\r\nSUMMARY:元日\r\n")
                                      + vevent("UID:b\r\nDTSTART;VALUE=DATE:20280110\r\nSUMMARY:成人の日\r\n")),
            period2027(), tokyo);
    CalendarModel model = emptyCalendar2027();
    *model.cellAt(QDate(2028, 1, 1)) = DayCell { -1, QStringLiteral("元日"), QString() };
    IcsImport::Options options;
    options.markHolidays = markHolidays;
    const IcsImport::Applied applied = IcsImport::apply(model, result.occurrences, options);
    // The day keeps its flag and first line in both rows; only the second line depends on the
    // option.
    QCOMPARE(*model.cellAt(QDate(2028, 1, 1)), (DayCell { -1, QStringLiteral("元日"), memo2 }));
    // This day was empty, so its name goes into the second line whether it is marked or not.
    QCOMPARE(model.cellAt(QDate(2028, 1, 10))->memo2, QStringLiteral("成人の日"));
    // Both events count as placed, even where the name was already there and nothing was written
    // for it.
    QCOMPARE(applied.placed, 2);
}

void TestIcsRealFiles::carriesTheMonthsPictures_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("existing");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("counts");
    const QString exported = QStringLiteral("/home/花子/桜.jpg");
    QTest::newRow("into a month without a picture")
        << QString() << int(IcsImport::Existing::Append) << exported << "入れた予定 0 件、月の画像 1 枚";
    // Append can add text to a memo, but a month holds one picture, so the one already there stays
    // and no picture is counted.
    QTest::newRow("a picture there is kept") << "/old.jpg" << int(IcsImport::Existing::Append) << "/old.jpg"
                                             << "入れた予定 0 件";
    QTest::newRow("kept by keep") << "/old.jpg" << int(IcsImport::Existing::Keep) << "/old.jpg"
                                  << "入れた予定 0 件";
    // Only Replace lets the imported picture push out another. Pictures are counted apart from
    // events, whose number stays 0.
    QTest::newRow("replaced by replace") << "/old.jpg" << int(IcsImport::Existing::Replace) << exported
                                         << "入れた予定 0 件、月の画像 1 枚";
}

// A month's picture rides in the export's calendar as X-PIKO-PICTURE.
void TestIcsRealFiles::carriesTheMonthsPictures()
{
    QFETCH(QString, held);
    QFETCH(int, existing);
    QFETCH(QString, picture);
    QFETCH(QString, counts);
    CalendarModel original = emptyCalendar2027();
    // Month 2 is June 2027, as months count from April at index 0. It must agree with the 202706
    // looked for below.
    original.month(2).pictureFile = QStringLiteral("/home/花子/桜.jpg");
    const QByteArray exported = IcsExport::write(original, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), calendarId);
    // Checks the export on its own first, so that a failure to write the picture is not taken for
    // a failure to read it. The leading CRLF makes sure that the property starts a line.
    QVERIFY(exported.contains("\r\nX-PIKO-PICTURE:202706,"));
    const ReadResult result = IcsImport::readCalendar(exported, period2027(), tokyo);
    QVERIFY(result.ok());
    // The picture travels as an occurrence on the first day of its month. The description shows
    // just the file name, while the full path is what reaches the model.
    QCOMPARE(described(result), QStringList { "2027-06-01..2027-06-01 月の画像: 桜.jpg" });
    CalendarModel imported = emptyCalendar2027();
    imported.month(2).pictureFile = held;
    IcsImport::Options options;
    options.existing = static_cast<IcsImport::Existing>(existing);
    QCOMPARE(IcsImport::appliedText(IcsImport::apply(imported, result.occurrences, options)), counts);
    QCOMPARE(imported.month(2).pictureFile, picture);
    // The picture must not spill into the other months, which were empty and stay so.
    for (int month = 0; month < CalendarModel::MonthCount; ++month) {
        if (month != 2)
            QCOMPARE(imported.month(month).pictureFile, QString());
    }
}

void TestIcsRealFiles::letsAnEditedSummaryWinOverTheCopy_data()
{
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<DayCell>("expected");
    // The blanks at both ends and the tab are there on purpose: a SUMMARY compared with blanks
    // ignored cannot restore them, only the exact copy can.
    const DayCell exact { -1, " 運動会\t", "お弁当  " };
    // An empty value tells the test to leave the exported SUMMARY as it is.
    QTest::newRow("untouched") << QByteArray() << exact;
    // Unfolding takes away the line break and one space, giving 運動会 / お弁当. That differs from the
    // exported text in blanks alone, which does not count as an edit, so the exact copy is used.
    QTest::newRow("blanks and folds changed by another program")
        << QByteArray("SUMMARY:運動会 /\r\n  お弁当\r\n") << exact;
    // The slash between blanks splits the edited text into the first and second lines of the day.
    QTest::newRow("edited") << QByteArray("SUMMARY:運動会 (雨天延期) / 水筒\r\n")
                            << DayCell { -1, "運動会 (雨天延期)", "水筒" };
    // Without a slash the whole text is the first line, and the second is cleared rather than kept
    // from the copy.
    QTest::newRow("edited to one line") << QByteArray("SUMMARY:中止\r\n") << DayCell { -1, "中止", "" };
}

// The export's X- copy keeps a memo exact; a SUMMARY the user changed in
// another calendar program wins over it.
void TestIcsRealFiles::letsAnEditedSummaryWinOverTheCopy()
{
    QFETCH(QByteArray, summary);
    QFETCH(DayCell, expected);
    CalendarModel original = emptyCalendar2027();
    const QDate day(2027, 5, 3);
    *original.cellAt(day) = DayCell { -1, QStringLiteral(" 運動会\t"), QStringLiteral("お弁当  ") };
    QByteArray exported = IcsExport::write(original, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), calendarId);
    if (!summary.isEmpty()) {
        // The search includes the line break before SUMMARY so that it matches only at the start
        // of a line; adding 2 steps over that break.
        const qsizetype begin = exported.indexOf("\r\nSUMMARY:") + 2;
        // The end takes in the line's own CRLF, because each replacement brings one. Only one
        // physical line is covered, which suits a summary short enough not to be folded.
        const qsizetype end = exported.indexOf("\r\n", begin) + 2;
        // A failed search returns -1, which the added 2 turns into 1. Both comparisons catch that
        // before replace() works on the wrong bytes.
        QVERIFY(begin > 2 && end > begin);
        exported.replace(begin, end - begin, summary);
    }
    const ReadResult result = IcsImport::readCalendar(exported, period2027(), tokyo);
    QVERIFY(result.ok());
    CalendarModel imported = emptyCalendar2027();
    IcsImport::apply(imported, result.occurrences, IcsImport::Options());
    QCOMPARE(*imported.cellAt(day), expected);
}

void TestIcsRealFiles::readsTheCalendarsOwnLinesAsOtherProgramsSaveThem_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("picture");
    // Only the first comma after the month separates it from the path; later commas and semicolons
    // belong to the file name.
    QTest::newRow("as the export writes them")
        << QByteArray("X-PIKO-MARKED:20270404,20270411\r\nX-PIKO-PICTURE:202706,/写真/a,b;c.jpg\r\n")
        << "/写真/a,b;c.jpg";
    QTest::newRow("commas and semicolons escaped as TEXT")
        << QByteArray("X-PIKO-MARKED:20270404\\,20270411\r\nX-PIKO-PICTURE:202706\\,/写真/a\\,b\\;c.jpg\r\n")
        << "/写真/a,b;c.jpg";
    // The first fold falls between a backslash and its comma, and the second inside a date. Lines
    // must therefore be joined before escapes are undone or dates are read.
    QTest::newRow("escaped and folded elsewhere") << QByteArray(
        "X-PIKO-MARKED:20270404\\\r\n ,2027\r\n 0411\r\nX-PIKO-PICTURE:202706\\,/写真/a\\,\r\n b\\;c.jpg\r\n")
                                                  << "/写真/a,b;c.jpg";
    // Each pair of backslashes in the file stands for one in the path; the C++ literal doubles
    // them once more.
    QTest::newRow("a path's backslashes escaped")
        << QByteArray("X-PIKO-MARKED:20270404\\,20270411\r\nX-PIKO-PICTURE:202706\\,C:\\\\写真\\\\a.bmp\r\n")
        << "C:\\写真\\a.bmp";
}

// A program that reads the export and saves it again writes the calendar's
// own lines as TEXT, with their commas, semicolons and backslashes escaped:
// the marked Sundays and the pictures still come back.
void TestIcsRealFiles::readsTheCalendarsOwnLinesAsOtherProgramsSaveThem()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, picture);
    // The calendar contains no events at all, so the marks and the picture must come from the
    // calendar's own properties.
    const ReadResult result = IcsImport::readCalendar(calendar(lines), period2027(), tokyo);
    QVERIFY(result.ok());
    CalendarModel model = emptyCalendar2027();
    IcsImport::apply(model, result.occurrences, IcsImport::Options());
    // Both dates are checked because an escaped comma left in place would break the list after the
    // first.
    QCOMPARE(model.cellAt(QDate(2027, 4, 4))->flag, -1);
    QCOMPARE(model.cellAt(QDate(2027, 4, 11))->flag, -1);
    QCOMPARE(model.month(2).pictureFile, picture);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestIcsRealFiles)
#include "tst_icalendarrealfiles.moc"
