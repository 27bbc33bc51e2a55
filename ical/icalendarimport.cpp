// SPDX-License-Identifier: MIT
#include "ical/icalendarimport.h"

#include "ical/icalendarevent.h"
#include "ical/icalendarexpansion.h"
#include "ical/icalendarscan.h"
#include "ical/libicalsupport.h"

#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace IcsImport {

namespace {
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

namespace {
// What the byte pre-scan can tell already, before libical builds a tree.
ReadResult::Fault faultOfScan(const Scan &scan, const Limits &limits)
{
    if (scan.events.size() > limits.maximumEvents)
        return ReadResult::Fault::TooManyEvents;
    if (scan.longestLine > limits.maximumLineBytes)
        return ReadResult::Fault::LineTooLong;
    if (scan.tooDeep)
        return ReadResult::Fault::Truncated;
    return ReadResult::Fault::None;
}

// Everything but the events: the calendars, their properties and VTIMEZONEs.
QByteArray outlineOf(const QByteArray &contents, const QList<std::pair<qsizetype, qsizetype>> &eventSpans)
{
    QByteArray outline;
    qsizetype from = 0;
    for (const auto &[begin, end] : std::as_const(eventSpans)) {
        outline.append(contents.constData() + from, begin - from);
        from = end;
    }
    outline.append(contents.constData() + from, contents.size() - from);
    return outline;
}

// Runs small enough that the trees libical builds for them stay small
// whatever the size of the file: each is freed once its events are read.
std::vector<Run> runsOf(const QList<std::pair<qsizetype, qsizetype>> &eventSpans, int threads)
{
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
    return runs;
}

// Moved and cancelled instances by the UID of their series.
QHash<QByteArray, QList<Moment>> replacedInstances(const std::vector<Run> &runs)
{
    QHash<QByteArray, QList<Moment>> replacedByUid;
    for (const Run &run : runs) {
        for (const Event &event : run.events) {
            if (event.recurrenceId && !event.uid.isEmpty())
                replacedByUid[event.uid] << *event.recurrenceId;
        }
    }
    return replacedByUid;
}

// The occurrences of all runs in order of their start, or the fault of a run.
ReadResult gathered(std::vector<Run> &runs, const Limits &limits)
{
    ReadResult result;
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
        result.events += run.read;
        result.skipped += run.skipped;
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
} // namespace

ReadResult readCalendar(
    const QByteArray &contents, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits)
{
    prepareLibical();
    if (contents.size() > limits.maximumFileBytes)
        return refused(ReadResult::Fault::TooLarge);
    // The events are found before parsing, so that a file of a million tiny
    // events is refused before libical builds a tree of them.
    const Scan scan = findEvents(contents, limits);
    if (const ReadResult::Fault fault = faultOfScan(scan, limits); fault != ReadResult::Fault::None)
        return refused(fault);

    const Component outlineRoot(icalparser_parse_string(outlineOf(contents, scan.events).constData()));
    const QList<icalcomponent *> calendars = calendarsIn(outlineRoot.get());
    if (calendars.isEmpty() || !scan.allEnded || !endsWithCalendarEnd(contents)) {
        // libical gives nothing back for a calendar that does not end.
        const bool looksLikeCalendar = contents.left(4096).toUpper().contains("BEGIN:VCALENDAR");
        return refused(looksLikeCalendar ? ReadResult::Fault::Truncated : ReadResult::Fault::NotICalendar);
    }
    Zones zones(calendars);

    const int threads
        = std::clamp(int(scan.events.size() / 1000), 1, std::min(limits.maximumThreads, QThread::idealThreadCount()));
    std::vector<Run> runs = runsOf(scan.events, threads);
    const qsizetype runCount = qsizetype(runs.size());
    // Each thread has its own copy of the zone: the dates of all of them are counted in it.
    const auto localZone = [&zone] { return zone.isValid() && !zone.id().isEmpty() ? QTimeZone(zone.id()) : zone; };
    onThreads(runCount, threads, [&](qsizetype r) {
        Run &run = runs[static_cast<size_t>(r)];
        if (run.begin < run.end)
            parseRun(run, contents, zones, localZone());
    });
    const QHash<QByteArray, QList<Moment>> replacedByUid = replacedInstances(runs);
    std::atomic<qint64> stepsBeforePeriod { 0 };
    onThreads(runCount, threads, [&](qsizetype r) {
        expandRun(runs[static_cast<size_t>(r)], replacedByUid, period, localZone(), limits, stepsBeforePeriod);
    });
    return gathered(runs, limits);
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

} // namespace IcsImport
