// SPDX-License-Identifier: MIT
#pragma once

#include "ical/icalendarimport.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

// The byte pre-scan: what can be told of a file before libical sees it,
// and the text libical is given, which holds only what the import reads.
namespace IcsImport {

// The file as UTF-8: as it is, or converted from CP932; as it is when it is neither.
struct Utf8Text
{
    QByteArray bytes;
    bool fromCp932 = false;
    // 1-based line of the first byte that is neither, when it is neither.
    int badLine = 0;
};
// A leading byte-order mark is dropped.
Utf8Text utf8TextOf(const QByteArray &contents);

struct ScannedEvent
{
    // From its BEGIN:VEVENT to the end of its END:VEVENT line.
    qsizetype begin = 0;
    qsizetype end = 0;
    // 1-based line of its BEGIN:VEVENT.
    int line = 0;
};

// Where each VEVENT begins and ends in the file, by its BEGIN and END lines,
// so that runs of whole events can go to libical on several threads.
// Lines are read as libical reads them, folded parts joined, so that a
// folded BEGIN counts too. Also finds the longest content line (libical
// takes time that grows with the square of a line's length) and the
// deepest nesting of components (libical frees its tree recursively, so a
// deep one ends the program).
struct Scan
{
    QList<ScannedEvent> events;
    // The calendars' VTIMEZONEs as one VCALENDAR: nothing else of the
    // calendars is parsed, so that thousands of them cost nothing.
    QByteArray zones;
    // The calendars' own X-PIKO-MARKED and X-PIKO-PICTURE lines, unfolded.
    QList<QByteArray> calendarLines;
    // A BEGIN:VCALENDAR at the top.
    bool isCalendar = false;
    // Every component ends, and the last line ends the calendar.
    bool ended = true;
    qsizetype longestLine = 0;
    bool tooDeep = false;
};

Scan scanCalendar(const QByteArray &text, const Limits &limits);

// A file cut off after a whole calendar of several still parses: its last line tells.
bool endsWithCalendarEnd(const QByteArray &contents);

// The properties that decide where an event lands, in the order in which
// a damaged one is named.
enum class KeyProperty { DtStart, DtEnd, Duration, RecurrenceId, RRule, RDate, ExDate, Count };
inline constexpr std::array<const char *, size_t(KeyProperty::Count)> keyPropertyNames
    = { "DTSTART", "DTEND", "DURATION", "RECURRENCE-ID", "RRULE", "RDATE", "EXDATE" };

// What the filter kept of one event: how many values of each key property
// libical must give back (fewer means it dropped a damaged one), its
// summary as written, and why it cannot be read before it is parsed.
struct EventLines
{
    std::array<int, size_t(KeyProperty::Count)> values {};
    QString summary;
    std::optional<QString> unreadable;
};

// Appends to `out` the event's BEGIN and END lines and only the lines the
// import reads (the key properties, SUMMARY, UID, STATUS, CATEGORIES and the
// export's own X-PIKO- lines), unfolded and without NUL bytes. Components
// inside it (alarms) and every other property are left out: whatever is
// wrong with them cannot make the event unreadable, and cannot grow
// libical's tree.
EventLines filterEvent(const QByteArray &text, const ScannedEvent &event, const Limits &limits, QByteArray &out);

} // namespace IcsImport
