// SPDX-License-Identifier: MIT
#include "ical/icalendarexpansion.h"

#include "ical/libicalsupport.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace IcsImport {

// Turns an event's start, recurrence rules and extra dates into a list of starts near the
// calendar's period, and a single start into the local dates it fills. startsOf widens the period
// into a search window, runs each rule through expandRule, then drops repeated and removed starts.
// expandRule first turns away rules that libical could search for too long, using
// searchesWithoutBound and cannotMatch, and then steps an iterator under several limits. Steps
// spent before the window are added to m_stepsBeforePeriod, a counter that outlives the single
// rule and event.
bool hasPart(const short *part)
{
    return part[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

bool searchesWithoutBound(const icalrecurrencetype &rule)
{
    // These parts can rule out whole days or months, so an hourly or finer rule may step a long
    // way before it finds a match.
    const bool boundToDays = hasPart(rule.by_month) || hasPart(rule.by_month_day) || hasPart(rule.by_year_day)
        || hasPart(rule.by_week_no) || hasPart(rule.by_set_pos);
    bool weekdayInMonth = false;
    // A numbered weekday such as 2TU has a position other than 0 and counts as a date limit; plain
    // TU has position 0 and is still accepted for an hourly rule.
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

bool cannotMatch(const icalrecurrencetype &rule)
{
    if (!hasPart(rule.by_month_day))
        return false;
    // The first pass runs even without BYMONTH, as month 0. The leap year 2000 gives February 29
    // days, so BYMONTH=2 with BYMONTHDAY=30 finds no fit and returns true, while BYMONTHDAY=29
    // returns false.
    for (int m = 0; m < ICAL_BY_MONTH_SIZE && (m == 0 || rule.by_month[m] != ICAL_RECURRENCE_ARRAY_MAX); ++m) {
        const int month = rule.by_month[m] == ICAL_RECURRENCE_ARRAY_MAX ? 0 : rule.by_month[m];
        // Without BYMONTH, any month: the longest has 31 days.
        const int longest = month == 0 ? 31 : QDate(2000, std::clamp(month, 1, 12), 1).daysInMonth();
        for (int d = 0; d < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[d] != ICAL_RECURRENCE_ARRAY_MAX; ++d) {
            // Negative days count back from the month's end, so -31 needs a month of 31 days just
            // as 31 does.
            const int day = std::abs(rule.by_month_day[d]);
            if (day >= 1 && day <= longest)
                return false;
        }
    }
    return true;
}

Occurrence occurrenceAt(const Event &event, const Moment &start, const QTimeZone &local)
{
    Occurrence occurrence = event.pattern;
    occurrence.start = start.instant;
    occurrence.firstDay = start.date;
    occurrence.timed = !start.dateOnly;
    occurrence.startTime = start.time;
    if (start.dateOnly) {
        occurrence.lastDay = start.date.addDays(event.lengthDays - 1);
    } else {
        const QDateTime end = QDateTime::fromSecsSinceEpoch(start.instant + event.lengthSeconds, local);
        occurrence.lastDay = end.date();
        // The end is exclusive: a start at 22:00 with 7200 seconds ends at 00:00 and fills just
        // its own day.
        if (event.lengthSeconds > 0 && end.time() == QTime(0, 0))
            occurrence.lastDay = occurrence.lastDay.addDays(-1);
        if (occurrence.lastDay < occurrence.firstDay)
            occurrence.lastDay = occurrence.firstDay;
    }
    return occurrence;
}

Expansion::Outcome Expansion::startsOf(const Event &event, const QList<Moment> &replaced, QList<Moment> &starts)
{
    starts << event.start;
    // Starts before the period still matter if the event reaches into it. A timed event of 90000
    // seconds gives 1 + 1 + 2 = 4 days; the spare days also absorb the shift between the series'
    // zone and the local one.
    const qint64 reachDays = (event.start.dateOnly ? event.lengthDays : event.lengthSeconds / 86400 + 1) + 2;
    const QDate windowStart = m_period.firstDay.addDays(-reachDays);
    const QDate windowEnd = m_period.lastDay.addDays(2);
    for (const QByteArray &text : event.rules) {
        icalrecurrencetype rule = icalrecurrencetype_from_string(text.constData());
        // Only the Gregorian calendar is read.
        icalmemory_free_buffer(rule.rscale);
        // The rule is passed on by value, so the freed pointer must not travel with the copy.
        rule.rscale = nullptr;
        if (const Outcome outcome = expandRule(event, rule, windowStart, windowEnd, starts); outcome != Outcome::Done)
            return outcome;
    }
    starts << event.extraStarts;
    const QList<Moment> removed = replaced + event.excluded;
    QList<Moment> kept;
    QSet<qint64> seen;
    for (const Moment &start : std::as_const(starts)) {
        if (seen.contains(start.instant))
            continue;
        // The instant is marked before the removal test, so the first start at an instant decides
        // for later ones equal to it.
        seen.insert(start.instant);
        const bool isRemoved = std::any_of(
            removed.cbegin(), removed.cend(), [&start](const Moment &gone) { return gone.sameInstance(start); });
        if (!isRemoved)
            kept << start;
    }
    starts = kept;
    return Outcome::Done;
}

Expansion::Outcome Expansion::expandRule(const Event &event, icalrecurrencetype rule, const QDate &windowStart,
    const QDate &windowEnd, QList<Moment> &starts)
{
    if (rule.freq == ICAL_NO_RECURRENCE)
        return Outcome::Done;
    // libical compares UNTIL with the occurrences' wall times: a UTC
    // UNTIL of a zoned series must be in the series' zone first.
    if (event.startZone != nullptr && !icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)
        && !rule.until.is_date)
        rule.until = icaltime_convert_to_zone(rule.until, event.startZone);
    if (!icaltime_is_null_time(rule.until) && QDate(rule.until.year, rule.until.month, rule.until.day) < windowStart)
        return Outcome::Done;
    // This test and the next must come before the iterator exists: the step limit below is checked
    // between calls of icalrecur_iterator_next and cannot interrupt a search inside one.
    if (searchesWithoutBound(rule))
        return Outcome::TooFine;
    if (cannotMatch(rule))
        return Outcome::Done;
    const LibicalPointer<icalrecur_iterator, icalrecur_iterator_free> iterator(
        icalrecur_iterator_new(rule, event.startTime));
    if (!iterator)
        return Outcome::Done;
    // A rule with COUNT may not jump ahead, because the occurrences it skipped would no longer be
    // counted.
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
            return Outcome::TooMany;
        const QDate wallDate(next.year, next.month, next.day);
        // Occurrences come in ascending order, so the first one past the window ends the rule.
        if (!wallDate.isValid() || wallDate > windowEnd)
            break;
        if (wallDate < windowStart) {
            // Each rule stays within its own steps, but many of them could still take hours.
            if (++m_stepsBeforePeriod > m_limits.maximumRuleStepsInAll)
                return Outcome::FileTooCostly;
            continue;
        }
        next.zone = event.startTime.zone;
        const std::optional<Moment> moment = momentOf(next, event.startZone, m_local);
        if (!moment)
            continue;
        starts << *moment;
        // With a limit of 3000, the 3001st start is already stored when TooMany is returned, so
        // the caller must check the outcome before using the list.
        if (++inPeriod > m_limits.maximumOccurrencesPerEvent)
            return Outcome::TooMany;
    }
    return Outcome::Done;
}

} // namespace IcsImport
