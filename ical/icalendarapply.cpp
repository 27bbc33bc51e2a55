// SPDX-License-Identifier: MIT
#include "ical/icalendarexpansion.h"
#include "ical/icalendarimport.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace IcsImport {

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
