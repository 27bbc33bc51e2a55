// SPDX-License-Identifier: MIT
#pragma once

#include "ical/icalendarevent.h"

#include <atomic>

// Expanding an event's rules into the starts of its occurrences near the
// calendar's period, and the dates each occurrence fills.
namespace IcsImport {

bool hasPart(const short *part);

// libical looks for a rule's next occurrence one step of its frequency at a
// time, with no end but the year 2582, and cannot be stopped in between: a
// rule by the second or minute that also names other parts, or by the hour
// bound to certain days of the month or year, may search for minutes or
// for centuries (every hour of 30 February). Such rules are not expanded.
bool searchesWithoutBound(const icalrecurrencetype &rule);

// A rule whose days of the month lie beyond every month it names (30
// February) has no occurrence; libical would look for one until the year 2582.
bool cannotMatch(const icalrecurrencetype &rule);

// The occurrence of an event that starts at `start`.
Occurrence occurrenceAt(const Event &event, const Moment &start, const QTimeZone &local);

class Expansion
{
public:
    Expansion(const CalendarPeriod &period, const QTimeZone &local, const Limits &limits,
        std::atomic<qint64> &stepsBeforePeriod)
        : m_period(period), m_local(local), m_limits(limits), m_stepsBeforePeriod(stepsBeforePeriod)
    {
    }

    enum class Outcome {
        Done,
        // The event is skipped: a rule libical would search without end, or
        // too many occurrences of it.
        TooFine,
        TooMany,
        // The file's rules together took all the steps a file may take.
        FileTooCostly,
    };

    // The starts of a master event's occurrences near the period: DTSTART,
    // every RRULE and RDATE; EXDATEs and moved or cancelled instances removed.
    Outcome startsOf(const Event &event, const QList<Moment> &replaced, QList<Moment> &starts);

private:
    Outcome expandRule(const Event &event, icalrecurrencetype rule, const QDate &windowStart, const QDate &windowEnd,
        QList<Moment> &starts);

    const CalendarPeriod &m_period;
    const QTimeZone &m_local;
    const Limits &m_limits;
    // Shared by the threads.
    std::atomic<qint64> &m_stepsBeforePeriod;
};

} // namespace IcsImport
