// SPDX-License-Identifier: MIT
#pragma once

#include "ical/icalendarimport.h"
#include "ical/icalendarscan.h"

#include <libical/ical.h>

#include <QHash>

#include <mutex>
#include <optional>

// One VEVENT as libical parsed it, read into plain data.
namespace IcsImport {

// A point in time as the calendar's days see it.
struct Moment
{
    bool dateOnly = false;
    QDate date; // local date (the date itself for a whole day)
    QTime time; // local time of day
    qint64 instant = 0;

    bool sameInstance(const Moment &other) const
    {
        if (dateOnly || other.dateOnly)
            return date == other.date;
        return instant == other.instant;
    }
};

// The time zones of the file's TZIDs. Names of a zone (Asia/Tokyo) are
// taken from the system's zoneinfo, which is complete where a file's own
// VTIMEZONE often holds only recent rules; other names are looked up in the
// file. An unknown one counts as local. Shared by the reading threads: each
// zone is looked up and filled with its transitions once, under the lock,
// so that the threads only read it.
class Zones
{
public:
    explicit Zones(const QList<icalcomponent *> &calendars) : m_calendars(calendars) { }

    icaltimezone *of(icalproperty *property);

private:
    QList<icalcomponent *> m_calendars;
    std::mutex m_mutex;
    QHash<QByteArray, icaltimezone *> m_zones;
};

// The moment of a time of the file; `zone` is its TZID's, null for UTC,
// floating or unknown ones, which count in `local`.
std::optional<Moment> momentOf(icaltimetype time, icaltimezone *zone, const QTimeZone &local);

// One VEVENT as read, before its recurrences are expanded; plain data, so
// that libical's tree of its run can be freed at once.
struct Event
{
    int fileOrder = 0;
    // Of its BEGIN:VEVENT, for an event skipped while its rules are expanded.
    int line = 0;
    QByteArray uid;
    bool cancelled = false;
    icaltimetype startTime {};
    icaltimezone *startZone = nullptr;
    Moment start;
    // Days filled by a whole-day event; seconds of a timed one.
    qint64 lengthDays = 1;
    qint64 lengthSeconds = 0;
    std::optional<Moment> recurrenceId;
    // As written: libical's parsed form takes kilobytes a rule, and all events are held at once.
    QList<QByteArray> rules;
    QList<Moment> extraStarts; // RDATE
    QList<Moment> excluded; // EXDATE
    Occurrence pattern;
};

struct EventOrReason
{
    std::optional<Event> event;
    // Why it cannot be read ("DTSTART がありません") when there is none.
    QString reason;
};

// The event of a VEVENT that `filterEvent` gave libical as `lines`.
EventOrReason readEvent(
    icalcomponent *component, const EventLines &lines, Zones &zones, const QTimeZone &local, int order);

} // namespace IcsImport
