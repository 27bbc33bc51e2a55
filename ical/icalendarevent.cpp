// SPDX-License-Identifier: MIT
#include "ical/icalendarevent.h"

#include "ical/icalendarexpansion.h"
#include "ical/icalendarmemotext.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace IcsImport {

namespace {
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
} // namespace

icaltimezone *Zones::of(icalproperty *property)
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
    if (zone == nullptr) {
        // Desktop programs on Windows name zones their own way ("Tokyo
        // Standard Time"), often without a VTIMEZONE for them.
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(key);
        if (!iana.isEmpty())
            zone = icaltimezone_get_builtin_timezone(iana.constData());
    }
    if (zone != nullptr) {
        // Expands the zone's transitions as far as libical goes.
        icaltimetype time = icaltime_from_string("20370101T000000");
        icaltimezone_convert_time(&time, zone, icaltimezone_get_utc_timezone());
    }
    m_zones.insert(key, zone);
    return zone;
}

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

namespace {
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

// The value of the event's first X- property of that name as libical gives it.
std::optional<QByteArray> xValue(icalcomponent *event, const char *name)
{
    for (icalproperty *property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char *propertyName = icalproperty_get_x_name(property);
        if (propertyName == nullptr || qstricmp(propertyName, name) != 0)
            continue;
        icalvalue *value = icalproperty_get_value(property);
        if (value == nullptr)
            return QByteArray();
        return QByteArray(icalvalue_isa(value) == ICAL_TEXT_VALUE ? icalvalue_get_text(value) : icalvalue_get_x(value));
    }
    return std::nullopt;
}

// A memo of the export: exact in its X-PIKO-TEXT form, as libical leaves it
// in the form of earlier exports.
std::optional<QString> memoOf(icalcomponent *event, const char *exact, const char *earlier)
{
    if (const std::optional<QByteArray> value = xValue(event, exact))
        return IcsMemoText::decoded(*value);
    if (const std::optional<QByteArray> value = xValue(event, earlier))
        return cleaned(QString::fromUtf8(*value), true);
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

QString unreadable(KeyProperty key)
{
    return QLatin1String(keyPropertyNames[size_t(key)]) + QStringLiteral(" が読めません");
}

icalproperty_kind kindOf(KeyProperty key)
{
    switch (key) {
    case KeyProperty::DtStart:
        return ICAL_DTSTART_PROPERTY;
    case KeyProperty::DtEnd:
        return ICAL_DTEND_PROPERTY;
    case KeyProperty::Duration:
        return ICAL_DURATION_PROPERTY;
    case KeyProperty::RecurrenceId:
        return ICAL_RECURRENCEID_PROPERTY;
    case KeyProperty::RRule:
        return ICAL_RRULE_PROPERTY;
    case KeyProperty::RDate:
        return ICAL_RDATE_PROPERTY;
    case KeyProperty::ExDate:
    case KeyProperty::Count:
        break;
    }
    return ICAL_EXDATE_PROPERTY;
}

// libical drops a property whose value it cannot read and leaves an
// X-LIC-ERROR in its place: fewer values than the file held name the
// damaged one. A damaged property of any other kind is ignored.
std::optional<QString> damagedKeyProperty(icalcomponent *component, const EventLines &lines)
{
    if (lines.unreadable)
        return lines.unreadable;
    for (size_t k = 0; k < size_t(KeyProperty::Count); ++k) {
        const auto key = KeyProperty(k);
        if (icalcomponent_count_properties(component, kindOf(key)) < lines.values[k])
            return unreadable(key);
    }
    if (lines.values[size_t(KeyProperty::DtStart)] == 0)
        return QStringLiteral("DTSTART がありません");
    return std::nullopt;
}

// DTSTART, in the event's zone.
bool readStart(Event &event, icalcomponent *component, Zones &zones, const QTimeZone &local)
{
    icalproperty *startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (startProperty == nullptr)
        return false;
    event.startTime = icalproperty_get_dtstart(startProperty);
    event.startZone = icaltime_is_utc(event.startTime) ? nullptr : zones.of(startProperty);
    // Nothing may point into the tree, which is freed before the expansion.
    event.startTime.zone = icaltime_is_utc(event.startTime) ? icaltimezone_get_utc_timezone() : nullptr;
    const std::optional<Moment> start = momentOf(event.startTime, event.startZone, local);
    if (!start)
        return false;
    event.start = *start;
    return true;
}

// DTEND or DURATION: the days of a whole-day event, the seconds of a timed one.
std::optional<QString> readLength(Event &event, icalcomponent *component, Zones &zones, const QTimeZone &local)
{
    if (icalproperty *endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
        const std::optional<Moment> end
            = momentOfProperty(endProperty, icalproperty_get_dtend(endProperty), zones, local);
        if (!end)
            return unreadable(KeyProperty::DtEnd);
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
    return std::nullopt;
}

// RECURRENCE-ID, RRULE, RDATE and EXDATE. A rule by the minute or the
// second would fill every day of the period many times over.
std::optional<QString> readRecurrence(Event &event, icalcomponent *component, Zones &zones, const QTimeZone &local)
{
    if (icalproperty *idProperty = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY)) {
        event.recurrenceId = momentOfProperty(idProperty, icalproperty_get_recurrenceid(idProperty), zones, local);
        if (!event.recurrenceId)
            return unreadable(KeyProperty::RecurrenceId);
    }
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        if (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE)
            return QStringLiteral("繰り返しが細かすぎます");
        char *text = icalproperty_get_value_as_string_r(property);
        event.rules << QByteArray(text);
        icalmemory_free_buffer(text);
    }
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
        const icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        const std::optional<Moment> moment = momentOfProperty(property, time, zones, local);
        if (!moment)
            return unreadable(KeyProperty::RDate);
        event.extraStarts << *moment;
    }
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        const std::optional<Moment> moment
            = momentOfProperty(property, icalproperty_get_exdate(property), zones, local);
        if (!moment)
            return unreadable(KeyProperty::ExDate);
        event.excluded << *moment;
    }
    return std::nullopt;
}

// A SUMMARY other than the one the export wrote: the user edited it in
// another program. One that is gone says nothing.
bool edited(icalcomponent *component, const QString &written)
{
    const char *summary = icalcomponent_get_summary(component);
    return summary != nullptr && *summary != '\0' && !IcsMemoText::sameSummary(QString::fromUtf8(summary), written);
}

// An export's day whose SUMMARY another program's user edited: the edit
// wins over the X- copy, on the lines the day had.
void takeEditedSummary(Occurrence &pattern)
{
    const qsizetype slash = pattern.summary.indexOf(QStringLiteral(" / "));
    if (!pattern.memo1.isEmpty() && !pattern.memo2.isEmpty()) {
        pattern.memo1 = slash >= 0 ? pattern.summary.left(slash).trimmed() : pattern.summary;
        pattern.memo2 = slash >= 0 ? pattern.summary.mid(slash + 3).trimmed() : QString();
    } else if (!pattern.memo1.isEmpty()) {
        pattern.memo1 = pattern.summary;
    } else {
        // Line 2 also for a marked day that had no memo, as for other programs' events.
        pattern.memo2 = pattern.summary;
    }
}

// What each occurrence writes: the summary, or the day's own lines and mark
// (or a month memo) of an event this program's export wrote.
void readPattern(Occurrence &pattern, icalcomponent *component)
{
    pattern.summary = summaryOf(component);
    const std::optional<QByteArray> kind = xValue(component, "X-PIKO-KIND");
    if (kind == "DAY") {
        pattern.origin = Occurrence::Origin::ExportedDay;
        pattern.memo1 = memoOf(component, "X-PIKO-TEXT1", "X-PIKO-MEMO1").value_or(QString());
        pattern.memo2 = memoOf(component, "X-PIKO-TEXT2", "X-PIKO-MEMO2").value_or(QString());
        pattern.holiday = hasCategory(component, QStringLiteral("休日"));
        if (edited(component, IcsMemoText::daySummary(pattern.memo1, pattern.memo2)))
            takeEditedSummary(pattern);
    } else if (kind == "MONTH") {
        pattern.origin = Occurrence::Origin::ExportedMonthMemo;
        pattern.memo1 = memoOf(component, "X-PIKO-MONTH-TEXT", "X-PIKO-MONTH-MEMO").value_or(pattern.summary);
        if (edited(component, pattern.memo1))
            pattern.memo1 = cleaned(QString::fromUtf8(icalcomponent_get_summary(component)), true).trimmed();
    }
}
} // namespace

EventOrReason readEvent(
    icalcomponent *component, const EventLines &lines, Zones &zones, const QTimeZone &local, int order)
{
    if (std::optional<QString> damaged = damagedKeyProperty(component, lines))
        return { std::nullopt, *damaged };
    Event event;
    event.fileOrder = order;
    event.uid = QByteArray(icalcomponent_get_uid(component));
    event.cancelled = icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED;
    if (!readStart(event, component, zones, local))
        return { std::nullopt, unreadable(KeyProperty::DtStart) };
    if (std::optional<QString> reason = readLength(event, component, zones, local))
        return { std::nullopt, *reason };
    if (std::optional<QString> reason = readRecurrence(event, component, zones, local))
        return { std::nullopt, *reason };
    event.pattern.fileOrder = order;
    readPattern(event.pattern, component);
    return { std::move(event), {} };
}

} // namespace IcsImport
