// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

// Reading an iCalendar file (RFC 5545) into the days of the calendar. The
// file is parsed and its rules expanded by libical; this side decides which
// local dates each occurrence fills and how the summaries go into the memos.
namespace IcsImport {

// One occurrence of an event that touches the calendar's period.
struct Occurrence
{
    // The local dates it fills, first to last; they may reach past the period.
    QDate firstDay;
    QDate lastDay;
    // Seconds since the epoch of its start, local midnight for a whole day; orders the memos.
    qint64 start = 0;
    // Position of its event in the file, for events that start together; -1
    // for the export's calendar-wide marks and pictures, which are no events.
    int fileOrder = 0;
    QString summary;
    // A timed event's local start, shown in the import window.
    bool timed = false;
    QTime startTime;

    // An event written by this program's export carries the day's own lines
    // and mark, or a month memo, so that a second import gives them back; the
    // export's calendar carries the marks of days without an event (Sundays)
    // and the months' pictures (memo1: the picture's file).
    enum class Origin { Foreign, ExportedDay, ExportedMonthMemo, ExportedMark, ExportedPicture };
    Origin origin = Origin::Foreign;
    QString memo1;
    QString memo2;
    bool holiday = false;
};

// Whether any of its days lies in the period.
bool touches(const Occurrence &occurrence, const CalendarPeriod &period);

// What a file may hold before it is refused as a whole.
struct Limits
{
    qint64 maximumFileBytes = 64 * 1024 * 1024;
    int maximumEvents = 50000;
    // A content line, its folded parts joined (a description, an attachment),
    // without its line break.
    qsizetype maximumLineBytes = 256 * 1024;
    // RDATE and EXDATE values of one event, and its RRULEs.
    int maximumDatesPerEvent = 10000;
    int maximumRulesPerEvent = 8;
    // The calendars' VTIMEZONEs, which libical parses whole; more count as unknown zones.
    int maximumZones = 256;
    qsizetype maximumZoneBytes = 1024 * 1024;
    // Occurrences of one event within the period, and of all events.
    int maximumOccurrencesPerEvent = 3000;
    int maximumOccurrences = 200000;
    // Steps of one rule before the period is reached (a rule with COUNT
    // counts from its first occurrence).
    int maximumRuleSteps = 200000;
    // The same for all rules of the file together.
    qint64 maximumRuleStepsInAll = 1000000;
    // Components inside each other (a VALARM in a VEVENT in the VCALENDAR is three).
    int maximumNesting = 16;
    // Threads that parse and expand a large file.
    int maximumThreads = 4;
};

// An event that could not be read, with the line of its BEGIN:VEVENT.
struct SkippedEvent
{
    int line = 0;
    QString summary;
    QString reason;
};

struct ReadResult
{
    enum class Fault {
        None,
        CannotOpen,
        TooLarge,
        // Neither UTF-8 nor CP932.
        NotText,
        NotICalendar,
        Truncated,
        TooManyEvents,
        LineTooLong,
        RunawayRule,
        TooManyOccurrences,
    };

    Fault fault = Fault::None;
    // The system's reason for CannotOpen.
    QString detail;
    // The line of the first byte that is neither UTF-8 nor CP932, for NotText.
    int line = 0;
    // In order of their start.
    QList<Occurrence> occurrences;
    // Events read (cancelled ones and moved instances included).
    int events = 0;
    // Events that could not be read (no start, a damaged date, a runaway rule), in file order.
    QList<SkippedEvent> skipped;
    // Events none of whose occurrences touch the period.
    int outside = 0;
    // Cancelled events, left out.
    int cancelled = 0;
    // Not UTF-8, but clean CP932 (old Japanese desktop programs write Shift_JIS).
    bool readAsCp932 = false;

    bool ok() const { return fault == Fault::None; }
};

// The message for a refused file, naming it.
QString faultMessage(const ReadResult &result, const QString &fileName);

// `zone` is where the local dates are counted; floating times count as its own.
ReadResult readCalendar(
    const QByteArray &contents, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits = {});
ReadResult readCalendarFile(
    const QString &path, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits = {});

// The import window's line under its list: how many events fell in the
// period, outside it, and could not be read.
QString countsText(const ReadResult &result);
// The line that says the file was read as CP932, or an empty text.
QString encodingText(const ReadResult &result);
// Each skipped event as "12 行目: DTSTART がありません (運動会)".
QString skippedText(const SkippedEvent &skipped);

// The text of an occurrence's dates in the import window: "2027/05/03",
// "2027/05/03～05/05", with the start time of a timed one ("2027/05/03 10:30").
QString datesText(const Occurrence &occurrence);

enum class Existing { Keep, Replace, Append };

struct Options
{
    // 1 or 2.
    int memoLine = 2;
    Existing existing = Existing::Append;
    bool markHolidays = false;
    // Characters a memo takes from the import, so that many long events on
    // one day cannot grow the calendar without bound; a longer memo that
    // was there before is kept whole.
    qsizetype maximumMemoLength = 1024;
};

// The text that joins several events of one day, and an existing memo with the import.
inline constexpr QChar Joiner = QChar(0x30FB); // "・"

// What an apply did, by events (all occurrences of one count once).
struct Applied
{
    // Events that put text or a mark on at least one day (or a month memo).
    int placed = 0;
    // Events without a summary, which put nothing.
    int withoutSummary = 0;
    // Events whose every day had its line taken already (with Existing::Keep).
    int lineTaken = 0;
    // Marked days and month pictures of the export's calendar.
    int marks = 0;
    int pictures = 0;
};

// Writes the occurrences into the period's day cells (and month memos for
// the export's own month-memo events).
Applied apply(CalendarModel &model, const QList<Occurrence> &occurrences, const Options &options);
// "入れた予定 3 件" with the events counted apart.
QString appliedText(const Applied &applied);

// The name of the undo step.
QString stepText();

} // namespace IcsImport
