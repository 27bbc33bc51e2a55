// SPDX-License-Identifier: MIT
#include "ical/icalendarimport.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace IcsImport {

namespace {
// The text cut to `length` characters, a surrogate pair kept whole; no
// blank is left at the end, where libical would drop it from the export.
QString cut(const QString &text, qsizetype length)
{
    // Text that already fits comes back untouched, trailing blanks included; only a real cut trims
    // them. "ab cd" cut to 3 gives "ab".
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    while (length > 0 && text.at(length - 1) == u' ')
        --length;
    return text.left(length);
}

// Compares whole parts between joiners, not substrings, so a part "AB" does not count as holding
// "A".
bool holds(const QString &line, const QString &text)
{
    return line.split(Joiner).contains(text);
}

// The line with the import's text by the rule; `taken` tells whether that
// text is in the line afterwards.
QString combined(const QString &existing, const QString &imported, Existing how, qsizetype limit, bool *taken)
{
    *taken = !imported.isEmpty();
    if (imported.isEmpty())
        return existing;
    if (existing.isEmpty())
        return cut(imported, limit);
    switch (how) {
    case Existing::Keep:
        *taken = false;
        return existing;
    case Existing::Replace:
        return cut(imported, limit);
    case Existing::Append: {
        // What the line holds already is not added again: an export read
        // back into the same calendar leaves its memos as they are.
        QStringList added;
        // Each part is tested by itself: with "A" in the line, importing the parts "A" and "B"
        // adds only "B".
        for (const QString &part : imported.split(Joiner)) {
            if (!holds(existing, part))
                added << part;
        }
        // `taken` stays true here: the text is in the line, though nothing was written, so its
        // events count as placed.
        if (added.isEmpty())
            return existing;
        if (existing.size() >= limit) {
            *taken = false;
            return existing;
        }
        // The new parts stand at the end, so they are what the limit shortens first.
        return cut(existing + Joiner + added.join(Joiner), limit);
    }
    }
    return existing;
}

// `soFar` and `text` joined, within the limit; false when nothing of the text went in.
bool join(QString &soFar, const QString &text, qsizetype limit)
{
    if (text.isEmpty() || soFar.size() >= limit)
        return false;
    // The inner cut bounds the temporary string however long the text is; the outer one enforces
    // the limit on the joined line.
    soFar = cut(soFar.isEmpty() ? text : soFar + Joiner + cut(text, limit), limit);
    return true;
}

// What the import brings to one day or month, and the events whose text it holds.
struct Pending
{
    // A month uses only `memo1` and `line1` of this; the sets hold `fileOrder` numbers, which
    // `finish` needs for its counts.
    DayCell cell;
    QSet<int> line1;
    QSet<int> line2;
};

// Collects everything in `add` and writes to the model only in `finish`, so the rule for existing
// text sees each line as it was before the import. Written at once, the second event of a day
// would meet the first one's text as existing, and Keep would refuse it. Call `finish` once, after
// the last `add`.
class Application
{
public:
    // A limit of zero or less is raised to 1. The options are held by reference and must outlive
    // this object.
    Application(CalendarModel &model, const Options &options)
        : m_model(model), m_options(options), m_limit(std::max<qsizetype>(1, options.maximumMemoLength))
    {
    }

    void add(const Occurrence &occurrence)
    {
        const CalendarPeriod &period = m_model.period();
        if (!touches(occurrence, period))
            return;
        const int event = occurrence.fileOrder;
        if (occurrence.origin == Occurrence::Origin::ExportedMark) {
            m_days[occurrence.firstDay].cell.flag = -1;
            ++m_applied.marks;
            return;
        }
        if (occurrence.origin == Occurrence::Origin::ExportedPicture) {
            const int month = m_model.monthIndex(occurrence.firstDay);
            // The first picture for a month wins; `memo1` carries its file name.
            if (month >= 0 && month < CalendarModel::MonthCount && !m_pictures.contains(month))
                m_pictures.insert(month, occurrence.memo1);
            return;
        }
        // Marks and pictures have returned by now, so they stay out of the per-event counts and
        // have counters of their own.
        m_seen << event;
        if (occurrence.origin == Occurrence::Origin::ExportedMonthMemo) {
            const int month = m_model.monthIndex(occurrence.firstDay);
            if (month >= 0 && month < CalendarModel::MonthCount
                && join(m_months[month].cell.memo1, occurrence.memo1, m_limit))
                m_months[month].line1 << event;
            return;
        }
        // Clipped to the period: an event from December 30 to January 3 fills January 1 to 3 when
        // the period starts on January 1. This also bounds the loop for very long events.
        const QDate first = std::max(occurrence.firstDay, period.firstDay);
        const QDate last = std::min(occurrence.lastDay, period.lastDay);
        for (QDate day = first; day <= last; day = day.addDays(1))
            addToDay(occurrence, event, day, m_days[day]);
    }

    Applied finish()
    {
        for (auto it = m_days.begin(); it != m_days.end(); ++it) {
            DayCell *cell = m_model.cellAt(it.key());
            if (cell == nullptr)
                continue;
            put(cell->memo1, it->cell.memo1, it->line1);
            put(cell->memo2, it->cell.memo2, it->line2);
            // The import only sets marks; a day already marked stays so under every rule.
            if (it->cell.flag != 0)
                cell->flag = -1;
        }
        // `add` let in only month indexes from 0 to `MonthCount` - 1, so no check is needed here.
        for (auto it = m_months.begin(); it != m_months.end(); ++it)
            put(m_model.month(it.key()).monthMemo, it->cell.memo1, it->line1);
        for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
            // A picture is one file: kept unless it is replaced or there was none.
            QString &picture = m_model.month(it.key()).pictureFile;
            if (picture.isEmpty() || m_options.existing == Existing::Replace) {
                picture = it.value();
                ++m_applied.pictures;
            }
        }
        // Counts events, not days: a weekly event shares one `fileOrder` over its occurrences, and
        // a single day that took it is enough for `placed`.
        for (const int event : std::as_const(m_seen)) {
            if (m_placed.contains(event) || m_marked.contains(event))
                ++m_applied.placed;
            else if (!m_withText.contains(event))
                ++m_applied.withoutSummary;
            else
                ++m_applied.lineTaken;
        }
        return m_applied;
    }

private:
    void addToDay(const Occurrence &occurrence, int event, const QDate &day, Pending &pending)
    {
        if (occurrence.origin == Occurrence::Origin::ExportedDay) {
            addText(pending.cell.memo1, pending.line1, occurrence.memo1, event);
            addText(pending.cell.memo2, pending.line2, occurrence.memo2, event);
            if (occurrence.holiday)
                mark(pending, event);
        } else {
            const bool first = m_options.memoLine == 1;
            // A holiday feed over the general fill: the name the other line
            // holds already ("元日") is not written twice.
            const DayCell *cell = m_model.cellAt(day);
            // The cell is used without a null test, which relies on `add` passing only days inside
            // the period.
            const QString &other = first ? cell->memo2 : cell->memo1;
            // The model is not written yet, so a name brought by an earlier event of this import
            // is found only in the pending line.
            const QString &pendingOther = first ? pending.cell.memo2 : pending.cell.memo1;
            if (!(m_options.markHolidays
                    && (holds(other, occurrence.summary) || holds(pendingOther, occurrence.summary))))
                addText(first ? pending.cell.memo1 : pending.cell.memo2, first ? pending.line1 : pending.line2,
                    occurrence.summary, event);
        }
        if (m_options.markHolidays)
            mark(pending, event);
    }

    void addText(QString &line, QSet<int> &events, const QString &text, int event)
    {
        if (text.isEmpty())
            return;
        // Noted before the join, so that an event whose text finds no room counts as `lineTaken`,
        // not as `withoutSummary`.
        m_withText << event;
        if (join(line, text, m_limit))
            events << event;
    }

    // A mark alone makes the event count as placed, even when the line keeps its old text.
    void mark(Pending &pending, int event)
    {
        pending.cell.flag = -1;
        m_marked << event;
    }

    void put(QString &line, const QString &imported, const QSet<int> &events)
    {
        bool taken = false;
        line = combined(line, imported, m_options.existing, m_limit, &taken);
        // Decided for the line as a whole: all events that contributed to it count as placed
        // together.
        if (taken)
            m_placed.unite(events);
    }

    CalendarModel &m_model;
    const Options &m_options;
    const qsizetype m_limit;
    QMap<QDate, Pending> m_days;
    QMap<int, Pending> m_months;
    QMap<int, QString> m_pictures;
    QSet<int> m_seen;
    QSet<int> m_withText;
    QSet<int> m_placed;
    QSet<int> m_marked;
    Applied m_applied;
};
} // namespace

// Both ends are inclusive: an event ending on the period's first day still touches it.
bool touches(const Occurrence &occurrence, const CalendarPeriod &period)
{
    return occurrence.lastDay >= period.firstDay && occurrence.firstDay <= period.lastDay;
}

Applied apply(CalendarModel &model, const QList<Occurrence> &occurrences, const Options &options)
{
    Application application(model, options);
    // The order matters: earlier occurrences get the room in a line first, and later ones are cut
    // or left out.
    for (const Occurrence &occurrence : occurrences)
        application.add(occurrence);
    return application.finish();
}

} // namespace IcsImport
