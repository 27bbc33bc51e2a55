// SPDX-License-Identifier: MIT
#include "ical/icalendarimport.h"

#include "ical/libicalsupport.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace IcsImport {

namespace {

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

bool hasPart(const short *part)
{
    return part[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// libical looks for a rule's next occurrence one step of its frequency at a
// time, with no end but the year 2582, and cannot be stopped in between: a
// rule by the second or minute that also names other parts, or by the hour
// bound to certain days of the month or year, may search for minutes or
// for centuries (every hour of 30 February). Such rules are not expanded.
bool searchesWithoutBound(const icalrecurrencetype &rule)
{
    const bool boundToDays = hasPart(rule.by_month) || hasPart(rule.by_month_day) || hasPart(rule.by_year_day)
        || hasPart(rule.by_week_no) || hasPart(rule.by_set_pos);
    bool weekdayInMonth = false;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        weekdayInMonth = weekdayInMonth || icalrecurrencetype_day_position(rule.by_day[i]) != 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
        return boundToDays || weekdayInMonth || hasPart(rule.by_day) || hasPart(rule.by_hour) || hasPart(rule.by_minute)
            || hasPart(rule.by_second);
    case ICAL_HOURLY_RECURRENCE:
        return boundToDays || weekdayInMonth;
    default:
        return false;
    }
}

// A rule whose days of the month lie beyond every month it names (30
// February) has no occurrence; libical would look for one until the year 2582.
bool cannotMatch(const icalrecurrencetype &rule)
{
    if (!hasPart(rule.by_month_day))
        return false;
    for (int m = 0; m < ICAL_BY_MONTH_SIZE && (m == 0 || rule.by_month[m] != ICAL_RECURRENCE_ARRAY_MAX); ++m) {
        const int month = rule.by_month[m] == ICAL_RECURRENCE_ARRAY_MAX ? 0 : rule.by_month[m];
        // Without BYMONTH, any month: the longest has 31 days.
        const int longest = month == 0 ? 31 : QDate(2000, std::clamp(month, 1, 12), 1).daysInMonth();
        for (int d = 0; d < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[d] != ICAL_RECURRENCE_ARRAY_MAX; ++d) {
            const int day = std::abs(rule.by_month_day[d]);
            if (day >= 1 && day <= longest)
                return false;
        }
    }
    return true;
}

// A file's own VTIMEZONE is expanded by libical up to the years it is asked
// about, each observance's rule step by step: only zones shaped as real
// ones are (yearly rules, a few observances and dates); any other counts
// as unknown.
bool plausibleZone(icaltimezone *zone)
{
    icalcomponent *component = icaltimezone_get_component(zone);
    if (component == nullptr)
        return true;
    int observances = 0;
    int dates = 0;
    for (icalcomponent *observance = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         observance != nullptr; observance = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (++observances > 64)
            return false;
        dates += icalcomponent_count_properties(observance, ICAL_RDATE_PROPERTY);
        if (dates > 256)
            return false;
        for (icalproperty *property = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY);
             property != nullptr; property = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(property);
            if (rule.freq != ICAL_YEARLY_RECURRENCE || searchesWithoutBound(rule) || cannotMatch(rule)
                || hasPart(rule.by_hour) || hasPart(rule.by_minute) || hasPart(rule.by_second)
                || hasPart(rule.by_year_day) || hasPart(rule.by_week_no) || hasPart(rule.by_set_pos))
                return false;
        }
    }
    return true;
}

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

    icaltimezone *of(icalproperty *property)
    {
        icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        if (parameter == nullptr)
            return nullptr;
        const char *tzid = icalparameter_get_tzid(parameter);
        if (tzid == nullptr || *tzid == '\0')
            return nullptr;
        const QByteArray key(tzid);
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto known = m_zones.constFind(key);
        if (known != m_zones.cend())
            return *known;
        icaltimezone *zone = icaltimezone_get_builtin_timezone(tzid);
        if (zone == nullptr)
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
        for (qsizetype i = 0; zone == nullptr && i < m_calendars.size(); ++i) {
            zone = icalcomponent_get_timezone(m_calendars[i], tzid);
            if (zone != nullptr && !plausibleZone(zone))
                zone = nullptr;
        }
        if (zone != nullptr) {
            // Expands the zone's transitions as far as libical goes.
            icaltimetype time = icaltime_from_string("20370101T000000");
            icaltimezone_convert_time(&time, zone, icaltimezone_get_utc_timezone());
        }
        m_zones.insert(key, zone);
        return zone;
    }

private:
    QList<icalcomponent *> m_calendars;
    std::mutex m_mutex;
    QHash<QByteArray, icaltimezone *> m_zones;
};

std::optional<Moment> momentOf(icaltimetype time, icaltimezone *zone, const QTimeZone &local)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    const QDate wallDate(time.year, time.month, time.day);
    if (!wallDate.isValid())
        return std::nullopt;
    Moment moment;
    if (time.is_date) {
        moment.dateOnly = true;
        moment.date = wallDate;
        moment.instant = QDateTime(wallDate, QTime(0, 0), local).toSecsSinceEpoch();
        return moment;
    }
    // A leap second counts as the second before it.
    const QTime wallTime(time.hour, time.minute, std::min(time.second, 59));
    if (!wallTime.isValid())
        return std::nullopt;
    QDateTime localTime;
    if (icaltime_is_utc(time)) {
        localTime = QDateTime(wallDate, wallTime, QTimeZone::utc()).toTimeZone(local);
    } else if (zone != nullptr) {
        time.zone = zone;
        localTime = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, zone), local);
    } else {
        localTime = QDateTime(wallDate, wallTime, local);
    }
    if (!localTime.isValid())
        return std::nullopt;
    moment.date = localTime.date();
    moment.time = localTime.time();
    moment.instant = localTime.toSecsSinceEpoch();
    return moment;
}

std::optional<Moment> momentOfProperty(icalproperty *property, icaltimetype time, Zones &zones, const QTimeZone &local)
{
    return momentOf(time, zones.of(property), local);
}

// A memo takes a text's line breaks as LF (a bare CR too: written raw by the
// export, a second import would lose it) or as blanks, and none of its other
// control characters: libical drops some of them (a form feed, a backspace)
// on the way out or in, and the export must give back what was read.
QString cleaned(const QString &text, bool lineBreaks)
{
    QString memo;
    memo.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        if (code == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (code == u'\n' || code == u'\r')
            memo += lineBreaks ? u'\n' : u' ';
        else if (code >= 0x20 && !(code >= 0x7F && code < 0xA0))
            memo += QChar(code);
    }
    return memo;
}

QString summaryOf(icalcomponent *event)
{
    return cleaned(QString::fromUtf8(icalcomponent_get_summary(event)), false).trimmed();
}

std::optional<QString> xText(icalcomponent *event, const char *name)
{
    for (icalproperty *property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char *propertyName = icalproperty_get_x_name(property);
        if (propertyName == nullptr || qstricmp(propertyName, name) != 0)
            continue;
        icalvalue *value = icalproperty_get_value(property);
        if (value == nullptr)
            return QString();
        const char *text = icalvalue_isa(value) == ICAL_TEXT_VALUE ? icalvalue_get_text(value) : icalvalue_get_x(value);
        return cleaned(QString::fromUtf8(text), true);
    }
    return std::nullopt;
}

bool hasCategory(icalcomponent *event, const QString &category)
{
    for (icalproperty *property = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
        const QStringList values = QString::fromUtf8(icalproperty_get_categories(property)).split(QLatin1Char(','));
        for (const QString &value : values) {
            if (value.trimmed() == category)
                return true;
        }
    }
    return false;
}

// One VEVENT as read, before its recurrences are expanded; plain data, so
// that libical's tree of its run can be freed at once.
struct Event
{
    int fileOrder = 0;
    QByteArray uid;
    bool cancelled = false;
    icaltimetype startTime {};
    icaltimezone *startZone = nullptr;
    Moment start;
    // Days filled by a whole-day event; seconds of a timed one.
    qint64 lengthDays = 1;
    qint64 lengthSeconds = 0;
    std::optional<Moment> recurrenceId;
    QList<icalrecurrencetype> rules;
    QList<Moment> extraStarts; // RDATE
    QList<Moment> excluded; // EXDATE
    Occurrence pattern;
};

bool isDamaged(icalcomponent *event)
{
    return icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY) != nullptr;
}

std::optional<Event> readEvent(icalcomponent *component, Zones &zones, const QTimeZone &local, int order)
{
    if (isDamaged(component))
        return std::nullopt;
    icalproperty *startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (startProperty == nullptr)
        return std::nullopt;
    Event event;
    event.fileOrder = order;
    event.uid = QByteArray(icalcomponent_get_uid(component));
    event.cancelled = icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED;
    event.startTime = icalproperty_get_dtstart(startProperty);
    event.startZone = icaltime_is_utc(event.startTime) ? nullptr : zones.of(startProperty);
    // Nothing may point into the tree, which is freed before the expansion.
    event.startTime.zone = icaltime_is_utc(event.startTime) ? icaltimezone_get_utc_timezone() : nullptr;
    const std::optional<Moment> start = momentOf(event.startTime, event.startZone, local);
    if (!start)
        return std::nullopt;
    event.start = *start;

    if (icalproperty *endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
        const std::optional<Moment> end
            = momentOfProperty(endProperty, icalproperty_get_dtend(endProperty), zones, local);
        if (!end)
            return std::nullopt;
        if (event.start.dateOnly) {
            const bool intoTheDay = !end->dateOnly && end->time != QTime(0, 0);
            event.lengthDays = std::max<qint64>(1, event.start.date.daysTo(end->date) + (intoTheDay ? 1 : 0));
        } else {
            event.lengthSeconds = std::max<qint64>(0, end->instant - event.start.instant);
        }
    } else if (icalproperty *durationProperty = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
        const qint64 seconds = icaldurationtype_as_int(icalproperty_get_duration(durationProperty));
        if (event.start.dateOnly)
            event.lengthDays = std::max<qint64>(1, (seconds + 86399) / 86400);
        else
            event.lengthSeconds = std::max<qint64>(0, seconds);
    }

    if (icalproperty *idProperty = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY)) {
        event.recurrenceId = momentOfProperty(idProperty, icalproperty_get_recurrenceid(idProperty), zones, local);
        if (!event.recurrenceId)
            return std::nullopt;
    }

    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(property);
        // Points into the tree, which goes; only the Gregorian calendar is read.
        rule.rscale = nullptr;
        event.rules << rule;
    }
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
        const icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (const std::optional<Moment> moment = momentOfProperty(property, time, zones, local))
            event.extraStarts << *moment;
    }
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        if (const std::optional<Moment> moment
            = momentOfProperty(property, icalproperty_get_exdate(property), zones, local))
            event.excluded << *moment;
    }

    Occurrence &pattern = event.pattern;
    pattern.fileOrder = order;
    pattern.summary = summaryOf(component);
    if (const std::optional<QString> kind = xText(component, "X-PIKO-KIND")) {
        if (*kind == QLatin1String("DAY")) {
            pattern.origin = Occurrence::Origin::ExportedDay;
            pattern.memo1 = xText(component, "X-PIKO-MEMO1").value_or(QString());
            pattern.memo2 = xText(component, "X-PIKO-MEMO2").value_or(QString());
            pattern.holiday = hasCategory(component, QStringLiteral("休日"));
        } else if (*kind == QLatin1String("MONTH")) {
            pattern.origin = Occurrence::Origin::ExportedMonthMemo;
            pattern.memo1 = xText(component, "X-PIKO-MONTH-MEMO").value_or(pattern.summary);
        }
    }
    return event;
}

Occurrence occurrenceAt(const Event &event, const Moment &start, const QTimeZone &local)
{
    Occurrence occurrence = event.pattern;
    occurrence.start = start.instant;
    occurrence.firstDay = start.date;
    if (start.dateOnly) {
        occurrence.lastDay = start.date.addDays(event.lengthDays - 1);
    } else {
        const QDateTime end = QDateTime::fromSecsSinceEpoch(start.instant + event.lengthSeconds, local);
        occurrence.lastDay = end.date();
        if (event.lengthSeconds > 0 && end.time() == QTime(0, 0))
            occurrence.lastDay = occurrence.lastDay.addDays(-1);
        if (occurrence.lastDay < occurrence.firstDay)
            occurrence.lastDay = occurrence.firstDay;
    }
    return occurrence;
}

bool touches(const Occurrence &occurrence, const CalendarPeriod &period)
{
    return occurrence.lastDay >= period.firstDay && occurrence.firstDay <= period.lastDay;
}

class Expansion
{
public:
    Expansion(const CalendarPeriod &period, const QTimeZone &local, const Limits &limits,
        std::atomic<qint64> &stepsBeforePeriod)
        : m_period(period), m_local(local), m_limits(limits), m_stepsBeforePeriod(stepsBeforePeriod)
    {
    }

    // The starts of a master event's occurrences near the period: DTSTART,
    // every RRULE and RDATE; EXDATEs and moved or cancelled instances removed.
    // False when a rule runs away.
    bool startsOf(const Event &event, const QList<Moment> &replaced, QList<Moment> &starts)
    {
        starts << event.start;
        const qint64 reachDays = (event.start.dateOnly ? event.lengthDays : event.lengthSeconds / 86400 + 1) + 2;
        const QDate windowStart = m_period.firstDay.addDays(-reachDays);
        const QDate windowEnd = m_period.lastDay.addDays(2);
        for (const icalrecurrencetype &rule : event.rules) {
            if (!expandRule(event, rule, windowStart, windowEnd, starts))
                return false;
        }
        starts << event.extraStarts;
        const QList<Moment> removed = replaced + event.excluded;
        QList<Moment> kept;
        QSet<qint64> seen;
        for (const Moment &start : std::as_const(starts)) {
            if (seen.contains(start.instant))
                continue;
            seen.insert(start.instant);
            const bool isRemoved = std::any_of(
                removed.cbegin(), removed.cend(), [&start](const Moment &gone) { return gone.sameInstance(start); });
            if (!isRemoved)
                kept << start;
        }
        starts = kept;
        return true;
    }

private:
    bool expandRule(const Event &event, icalrecurrencetype rule, const QDate &windowStart, const QDate &windowEnd,
        QList<Moment> &starts)
    {
        if (rule.freq == ICAL_NO_RECURRENCE)
            return true;
        // libical compares UNTIL with the occurrences' wall times: a UTC
        // UNTIL of a zoned series must be in the series' zone first.
        if (event.startZone != nullptr && !icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)
            && !rule.until.is_date)
            rule.until = icaltime_convert_to_zone(rule.until, event.startZone);
        if (!icaltime_is_null_time(rule.until)
            && QDate(rule.until.year, rule.until.month, rule.until.day) < windowStart)
            return true;
        if (searchesWithoutBound(rule))
            return false;
        if (cannotMatch(rule))
            return true;
        const LibicalPointer<icalrecur_iterator, icalrecur_iterator_free> iterator(
            icalrecur_iterator_new(rule, event.startTime));
        if (!iterator)
            return true;
        if (rule.count == 0 && QDate(event.startTime.year, event.startTime.month, event.startTime.day) < windowStart) {
            // Straight to the period, so a rule from decades ago costs nothing.
            icaltimetype from = event.startTime;
            from.year = windowStart.year();
            from.month = windowStart.month();
            from.day = windowStart.day();
            icalrecur_iterator_set_start(iterator.get(), from);
        }
        int steps = 0;
        int inPeriod = 0;
        for (icaltimetype next = icalrecur_iterator_next(iterator.get()); !icaltime_is_null_time(next);
             next = icalrecur_iterator_next(iterator.get())) {
            if (++steps > m_limits.maximumRuleSteps)
                return false;
            const QDate wallDate(next.year, next.month, next.day);
            if (!wallDate.isValid() || wallDate > windowEnd)
                break;
            if (wallDate < windowStart) {
                // Each rule stays within its own steps, but many of them could still take hours.
                if (++m_stepsBeforePeriod > m_limits.maximumRuleStepsInAll)
                    return false;
                continue;
            }
            next.zone = event.startTime.zone;
            const std::optional<Moment> moment = momentOf(next, event.startZone, m_local);
            if (!moment)
                continue;
            starts << *moment;
            if (++inPeriod > m_limits.maximumOccurrencesPerEvent)
                return false;
        }
        return true;
    }

    const CalendarPeriod &m_period;
    const QTimeZone &m_local;
    const Limits &m_limits;
    // Shared by the threads.
    std::atomic<qint64> &m_stepsBeforePeriod;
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
    QList<std::pair<qsizetype, qsizetype>> events;
    // False when an event does not end.
    bool allEnded = true;
    qsizetype longestLine = 0;
    bool tooDeep = false;
};

Scan findEvents(const QByteArray &contents, const Limits &limits)
{
    Scan scan;
    const auto is = [](const QByteArray &head, const char *word) {
        const uint length = qstrlen(word);
        return head.size() >= qsizetype(length) && qstrnicmp(head.constData(), word, length) == 0;
    };
    const qsizetype size = contents.size();
    const char *text = contents.constData();
    qsizetype open = -1;
    int depth = 0;
    for (qsizetype position = 0; position < size;) {
        const qsizetype lineStart = position;
        // The first bytes of the line, its folds undone: enough to tell BEGIN and END.
        QByteArray head;
        do {
            qsizetype lineEnd = contents.indexOf('\n', position);
            lineEnd = lineEnd < 0 ? size : lineEnd + 1;
            qsizetype from = position == lineStart ? position : position + 1;
            qsizetype to = lineEnd;
            while (to > from && (text[to - 1] == '\n' || text[to - 1] == '\r'))
                --to;
            if (head.size() < 16)
                head.append(text + from, std::min<qsizetype>(to - from, 16 - head.size()));
            position = lineEnd;
        } while (position < size && (text[position] == ' ' || text[position] == '\t'));
        scan.longestLine = std::max(scan.longestLine, position - lineStart);
        if (is(head, "BEGIN:")) {
            if (++depth > limits.maximumNesting) {
                scan.tooDeep = true;
                return scan;
            }
            if (open < 0 && is(head, "BEGIN:VEVENT"))
                open = lineStart;
        } else if (is(head, "END:")) {
            depth = std::max(0, depth - 1);
            if (open >= 0 && is(head, "END:VEVENT")) {
                scan.events.append({ open, position });
                open = -1;
                // Counting stops here: the file is refused anyway.
                if (scan.events.size() > limits.maximumEvents)
                    return scan;
            }
        }
    }
    scan.allEnded = open < 0;
    return scan;
}

// A file cut off after a whole calendar of several still parses: its last line tells.
bool endsWithCalendarEnd(const QByteArray &contents)
{
    const QByteArray text = contents.trimmed();
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    return qstricmp(text.mid(lineStart).trimmed().constData(), "END:VCALENDAR") == 0;
}

QList<icalcomponent *> calendarsIn(icalcomponent *root)
{
    QList<icalcomponent *> calendars;
    if (root != nullptr && icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars << root;
    } else if (root != nullptr && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *calendar = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             calendar != nullptr; calendar = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars << calendar;
    }
    return calendars;
}

using Component = LibicalPointer<icalcomponent, icalcomponent_free>;

// One run of whole events, parsed and read on a thread of its own.
struct Run
{
    qsizetype begin = 0;
    qsizetype end = 0;
    int firstOrder = 0;
    QList<Event> events;
    int read = 0;
    int skipped = 0;
    int outside = 0;
    QList<Occurrence> occurrences;
    bool runaway = false;
    QString runawaySummary;
    bool tooMany = false;
};

void parseRun(Run &run, const QByteArray &contents, Zones &zones, const QTimeZone &local)
{
    QByteArray text = "BEGIN:VCALENDAR\r\n";
    text.append(contents.constData() + run.begin, run.end - run.begin);
    if (!text.endsWith('\n'))
        text.append("\r\n");
    text.append("END:VCALENDAR\r\n");
    const Component root(icalparser_parse_string(text.constData()));
    int order = run.firstOrder;
    for (icalcomponent *calendar : calendarsIn(root.get())) {
        for (icalcomponent *component = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             component != nullptr; component = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            ++run.read;
            std::optional<Event> event = readEvent(component, zones, local, order++);
            if (event)
                run.events << std::move(*event);
            else
                ++run.skipped;
        }
    }
}

void expandRun(Run &run, const QHash<QByteArray, QList<Moment>> &replacedByUid, const CalendarPeriod &period,
    const QTimeZone &local, const Limits &limits, std::atomic<qint64> &stepsBeforePeriod)
{
    Expansion expansion(period, local, limits, stepsBeforePeriod);
    for (const Event &event : std::as_const(run.events)) {
        if (event.cancelled)
            continue;
        QList<Moment> starts;
        if (event.recurrenceId) {
            starts << event.start;
        } else if (!expansion.startsOf(event, replacedByUid.value(event.uid), starts)) {
            run.runaway = true;
            run.runawaySummary = event.pattern.summary;
            break;
        }
        int inPeriod = 0;
        for (const Moment &start : std::as_const(starts)) {
            const Occurrence occurrence = occurrenceAt(event, start, local);
            if (!touches(occurrence, period))
                continue;
            run.occurrences << occurrence;
            ++inPeriod;
        }
        // RDATEs and several rules count together.
        if (inPeriod > limits.maximumOccurrencesPerEvent) {
            run.runaway = true;
            run.runawaySummary = event.pattern.summary;
            break;
        }
        if (inPeriod == 0)
            ++run.outside;
        if (run.occurrences.size() > limits.maximumOccurrences) {
            run.tooMany = true;
            break;
        }
    }
    run.events.clear();
}

// Runs work(i) for i from 0 to count - 1 on up to `threads` threads.
template<typename Work> void onThreads(qsizetype count, int threads, const Work &work)
{
    if (threads <= 1 || count <= 1) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<qsizetype> next { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (qsizetype i = next++; i < count; i = next++)
                work(i);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
}

ReadResult refused(ReadResult::Fault fault, const QString &detail = {})
{
    ReadResult result;
    result.fault = fault;
    result.detail = detail;
    return result;
}

} // namespace

QString faultMessage(const ReadResult &result, const QString &fileName)
{
    const QString name = QStringLiteral("「") + fileName + QStringLiteral("」");
    switch (result.fault) {
    case ReadResult::Fault::None:
        return {};
    case ReadResult::Fault::CannotOpen:
        return name + QStringLiteral("を開けません。\n") + result.detail;
    case ReadResult::Fault::TooLarge:
        return name
            + QStringLiteral("は大きすぎるため読み込めません (%1 MB まで)。").arg(Limits().maximumFileBytes >> 20);
    case ReadResult::Fault::NotICalendar:
        return name + QStringLiteral("は iCalendar のファイルではありません。");
    case ReadResult::Fault::Truncated:
        return name + QStringLiteral("は途中で切れているか壊れているため読み込めません。");
    case ReadResult::Fault::LineTooLong:
        return name
            + QStringLiteral("には長すぎる行があるため読み込めません (%1 KB まで)。")
                  .arg(Limits().maximumLineBytes >> 10);
    case ReadResult::Fault::TooManyEvents:
        return name + QStringLiteral("は予定が多すぎるため読み込めません (%1 件まで)。").arg(Limits().maximumEvents);
    case ReadResult::Fault::RunawayRule:
        return name + QStringLiteral("には繰り返しが多すぎる予定があるため読み込めません: ") + result.detail;
    case ReadResult::Fault::TooManyOccurrences:
        return name
            + QStringLiteral("は期間内の予定が多すぎるため読み込めません (%1 件まで)。")
                  .arg(Limits().maximumOccurrences);
    }
    return {};
}

ReadResult readCalendar(
    const QByteArray &contents, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits)
{
    prepareLibical();
    if (contents.size() > limits.maximumFileBytes)
        return refused(ReadResult::Fault::TooLarge);
    // The events are found before parsing, so that a file of a million tiny
    // events is refused before libical builds a tree of them.

    const Scan scan = findEvents(contents, limits);
    const QList<std::pair<qsizetype, qsizetype>> &eventSpans = scan.events;
    const bool allEnded = scan.allEnded;
    if (eventSpans.size() > limits.maximumEvents)
        return refused(ReadResult::Fault::TooManyEvents);
    if (scan.longestLine > limits.maximumLineBytes)
        return refused(ReadResult::Fault::LineTooLong);
    if (scan.tooDeep)
        return refused(ReadResult::Fault::Truncated);

    // Everything but the events: the calendars, their properties and VTIMEZONEs.
    QByteArray outline;
    qsizetype from = 0;
    for (const auto &[begin, end] : std::as_const(eventSpans)) {
        outline.append(contents.constData() + from, begin - from);
        from = end;
    }
    outline.append(contents.constData() + from, contents.size() - from);
    const Component outlineRoot(icalparser_parse_string(outline.constData()));
    const QList<icalcomponent *> calendars = calendarsIn(outlineRoot.get());
    if (calendars.isEmpty() || !allEnded || !endsWithCalendarEnd(contents)) {
        // libical gives nothing back for a calendar that does not end.
        const bool looksLikeCalendar = contents.left(4096).toUpper().contains("BEGIN:VCALENDAR");
        return refused(looksLikeCalendar ? ReadResult::Fault::Truncated : ReadResult::Fault::NotICalendar);
    }
    Zones zones(calendars);

    const int threads
        = std::clamp(int(eventSpans.size() / 1000), 1, std::min(limits.maximumThreads, QThread::idealThreadCount()));
    // Runs small enough that the trees libical builds for them stay small
    // whatever the size of the file: each is freed once its events are read.
    const qsizetype runCount = eventSpans.isEmpty() ? 0 : std::max<qsizetype>(threads * 2, eventSpans.size() / 250 + 1);
    std::vector<Run> runs(static_cast<size_t>(runCount));
    for (qsizetype r = 0; r < runCount; ++r) {
        const qsizetype first = eventSpans.size() * r / runCount;
        const qsizetype last = eventSpans.size() * (r + 1) / runCount;
        Run &run = runs[static_cast<size_t>(r)];
        run.firstOrder = int(first);
        if (first < last) {
            run.begin = eventSpans[first].first;
            run.end = eventSpans[last - 1].second;
        }
    }
    // Each thread has its own copy of the zone: the dates of all of them are counted in it.
    const auto localZone = [&zone] { return zone.isValid() && !zone.id().isEmpty() ? QTimeZone(zone.id()) : zone; };
    onThreads(runCount, threads, [&](qsizetype r) {
        Run &run = runs[static_cast<size_t>(r)];
        if (run.begin < run.end)
            parseRun(run, contents, zones, localZone());
    });

    ReadResult result;
    // Moved and cancelled instances by the UID of their series.
    QHash<QByteArray, QList<Moment>> replacedByUid;
    for (const Run &run : runs) {
        result.events += run.read;
        result.skipped += run.skipped;
        for (const Event &event : run.events) {
            if (event.recurrenceId && !event.uid.isEmpty())
                replacedByUid[event.uid] << *event.recurrenceId;
        }
    }
    std::atomic<qint64> stepsBeforePeriod { 0 };
    onThreads(runCount, threads, [&](qsizetype r) {
        expandRun(runs[static_cast<size_t>(r)], replacedByUid, period, localZone(), limits, stepsBeforePeriod);
    });

    qsizetype total = 0;
    for (const Run &run : runs) {
        if (run.runaway)
            return refused(ReadResult::Fault::RunawayRule, run.runawaySummary);
        total += run.occurrences.size();
        if (run.tooMany || total > limits.maximumOccurrences)
            return refused(ReadResult::Fault::TooManyOccurrences);
    }
    result.occurrences.reserve(total);
    for (Run &run : runs) {
        result.outside += run.outside;
        result.occurrences.append(std::move(run.occurrences));
    }
    std::stable_sort(
        result.occurrences.begin(), result.occurrences.end(), [](const Occurrence &a, const Occurrence &b) {
            if (a.start != b.start)
                return a.start < b.start;
            return a.fileOrder < b.fileOrder;
        });
    return result;
}

ReadResult readCalendarFile(
    const QString &path, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(ReadResult::Fault::CannotOpen, file.errorString());
    // Read no more than the limit, so a huge file or an endless device costs nothing.
    const QByteArray contents = file.read(limits.maximumFileBytes + 1);
    if (contents.size() > limits.maximumFileBytes)
        return refused(ReadResult::Fault::TooLarge);
    if (file.error() != QFileDevice::NoError)
        return refused(ReadResult::Fault::CannotOpen, file.errorString());
    return readCalendar(contents, period, zone, limits);
}

QString countsText(const ReadResult &result)
{
    QString text
        = QStringLiteral("期間内の予定 %1 件、期間外の予定 %2 件").arg(result.occurrences.size()).arg(result.outside);
    if (result.skipped > 0)
        text += QStringLiteral("、読み取れなかった予定 %1 件 (読み込みません)").arg(result.skipped);
    return text;
}

QString datesText(const Occurrence &occurrence)
{
    const QString first = occurrence.firstDay.toString(QStringLiteral("yyyy/MM/dd"));
    if (occurrence.lastDay <= occurrence.firstDay)
        return first;
    const QString lastForm = occurrence.lastDay.year() == occurrence.firstDay.year() ? QStringLiteral("MM/dd")
                                                                                     : QStringLiteral("yyyy/MM/dd");
    return first + QChar(0xFF5E) + occurrence.lastDay.toString(lastForm);
}

namespace {
// The text cut to `length` characters, a surrogate pair kept whole; no
// blank is left at the end, where libical would drop it from the export.
QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    while (length > 0 && text.at(length - 1) == u' ')
        --length;
    return text.left(length);
}

QString combined(const QString &existing, const QString &imported, Existing how, qsizetype limit)
{
    if (imported.isEmpty())
        return existing;
    if (existing.isEmpty())
        return cut(imported, limit);
    switch (how) {
    case Existing::Keep:
        return existing;
    case Existing::Replace:
        return cut(imported, limit);
    case Existing::Append: {
        if (existing.size() >= limit)
            return existing;
        // What the line holds already is not added again: an export read
        // back into the same calendar leaves its memos as they are.
        const QStringList held = existing.split(Joiner);
        QStringList added;
        for (const QString &part : imported.split(Joiner)) {
            if (!held.contains(part))
                added << part;
        }
        return added.isEmpty() ? existing : cut(existing + Joiner + added.join(Joiner), limit);
    }
    }
    return existing;
}

QString joined(const QString &soFar, const QString &text, qsizetype limit)
{
    if (text.isEmpty() || soFar.size() >= limit)
        return soFar;
    return cut(soFar.isEmpty() ? text : soFar + Joiner + cut(text, limit), limit);
}
} // namespace

int apply(CalendarModel &model, const QList<Occurrence> &occurrences, const Options &options)
{
    const CalendarPeriod &period = model.period();
    // Cut already while joining, so that the joins themselves stay small.
    const qsizetype limit = std::max<qsizetype>(1, options.maximumMemoLength);
    // What the import brings to each day and month, in the order of the occurrences.
    QMap<QDate, DayCell> days;
    QMap<int, QString> monthMemos;
    int placed = 0;
    for (const Occurrence &occurrence : occurrences) {
        if (!touches(occurrence, period))
            continue;
        ++placed;
        if (occurrence.origin == Occurrence::Origin::ExportedMonthMemo) {
            const int month = model.monthIndex(occurrence.firstDay);
            if (month >= 0 && month < CalendarModel::MonthCount)
                monthMemos[month] = joined(monthMemos.value(month), occurrence.memo1, limit);
            continue;
        }
        const QDate first = std::max(occurrence.firstDay, period.firstDay);
        const QDate last = std::min(occurrence.lastDay, period.lastDay);
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            DayCell &cell = days[day];
            if (occurrence.origin == Occurrence::Origin::ExportedDay) {
                cell.memo1 = joined(cell.memo1, occurrence.memo1, limit);
                cell.memo2 = joined(cell.memo2, occurrence.memo2, limit);
                if (occurrence.holiday)
                    cell.flag = -1;
            } else if (options.memoLine == 1) {
                cell.memo1 = joined(cell.memo1, occurrence.summary, limit);
            } else {
                cell.memo2 = joined(cell.memo2, occurrence.summary, limit);
            }
            if (options.markHolidays)
                cell.flag = -1;
        }
    }
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        DayCell *cell = model.cellAt(it.key());
        if (cell == nullptr)
            continue;
        cell->memo1 = combined(cell->memo1, it->memo1, options.existing, limit);
        cell->memo2 = combined(cell->memo2, it->memo2, options.existing, limit);
        if (it->flag != 0)
            cell->flag = -1;
    }
    for (auto it = monthMemos.cbegin(); it != monthMemos.cend(); ++it) {
        QString &memo = model.month(it.key()).monthMemo;
        memo = combined(memo, it.value(), options.existing, limit);
    }
    return placed;
}

QString stepText()
{
    return QStringLiteral("iCalendar の読み込み");
}

} // namespace IcsImport
