// SPDX-License-Identifier: MIT
#include "ical/icalendarimport.h"

#include "core/regularfile.h"
#include "ical/icalendarevent.h"
#include "ical/icalendarexpansion.h"
#include "ical/icalendarmemotext.h"
#include "ical/icalendarscan.h"
#include "ical/libicalsupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace IcsImport {

namespace {
using Component = LibicalPointer<icalcomponent, icalcomponent_free>;

// One run of whole events, parsed and read on a thread of its own.
struct Run
{
    qsizetype firstEvent = 0;
    qsizetype lastEvent = 0; // past its last
    QList<Event> events;
    int read = 0;
    int cancelled = 0;
    int outside = 0;
    QList<SkippedEvent> skipped;
    QList<Occurrence> occurrences;
    bool tooCostly = false;
    bool tooMany = false;
};

// What the threads share while they expand.
struct Shared
{
    std::atomic<qint64> stepsBeforePeriod { 0 };
    std::atomic<qsizetype> occurrences { 0 };
    std::atomic<bool> stop { false };
};

void parseRun(Run &run, const QByteArray &text, const QList<ScannedEvent> &events, const Limits &limits, Zones &zones,
    const QTimeZone &local)
{
    QByteArray filtered = "BEGIN:VCALENDAR\r\n";
    QList<EventLines> lines;
    for (qsizetype e = run.firstEvent; e < run.lastEvent; ++e)
        lines << filterEvent(text, events[e], limits, filtered);
    filtered += "END:VCALENDAR\r\n";
    const Component root(icalparser_parse_string(filtered.constData()));
    filtered.clear();
    icalcomponent *component = root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT
        ? icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT)
        : nullptr;
    for (qsizetype e = run.firstEvent; e < run.lastEvent; ++e) {
        ++run.read;
        const EventLines &eventLines = lines[e - run.firstEvent];
        EventOrReason read = component != nullptr ? readEvent(component, eventLines, zones, local, int(e))
                                                  : EventOrReason { std::nullopt, QStringLiteral("読めません") };
        if (read.event) {
            read.event->line = events[e].line;
            run.events << std::move(*read.event);
        } else {
            const QString summary
                = component != nullptr ? QString::fromUtf8(icalcomponent_get_summary(component)) : eventLines.summary;
            run.skipped << SkippedEvent { events[e].line, summary.simplified(), read.reason };
        }
        if (component != nullptr)
            component = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT);
    }
}

QString reasonOf(Expansion::Outcome outcome)
{
    return outcome == Expansion::Outcome::TooFine ? QStringLiteral("繰り返しが細かすぎます")
                                                  : QStringLiteral("繰り返しが多すぎます");
}

void expandRun(Run &run, const QHash<QByteArray, QList<Moment>> &replacedByUid, const CalendarPeriod &period,
    const QTimeZone &local, const Limits &limits, Shared &shared)
{
    Expansion expansion(period, local, limits, shared.stepsBeforePeriod);
    for (const Event &event : std::as_const(run.events)) {
        if (shared.stop)
            break;
        if (event.cancelled) {
            ++run.cancelled;
            continue;
        }
        QList<Moment> starts;
        const Expansion::Outcome outcome = event.recurrenceId
            ? (starts << event.start, Expansion::Outcome::Done)
            : expansion.startsOf(event, replacedByUid.value(event.uid), starts);
        if (outcome == Expansion::Outcome::FileTooCostly) {
            run.tooCostly = true;
            shared.stop = true;
            break;
        }
        QList<Occurrence> inPeriod;
        for (const Moment &start : std::as_const(starts)) {
            const Occurrence occurrence = occurrenceAt(event, start, local);
            if (touches(occurrence, period))
                inPeriod << occurrence;
        }
        // RDATEs and several rules count together.
        if (outcome != Expansion::Outcome::Done || inPeriod.size() > limits.maximumOccurrencesPerEvent) {
            run.skipped << SkippedEvent { event.line, event.pattern.summary,
                outcome == Expansion::Outcome::Done ? QStringLiteral("日付が多すぎます") : reasonOf(outcome) };
            continue;
        }
        if (inPeriod.isEmpty())
            ++run.outside;
        // Stops every thread once the file holds more than it may: no more is kept than that.
        if ((shared.occurrences += inPeriod.size()) > limits.maximumOccurrences) {
            run.tooMany = true;
            shared.stop = true;
            break;
        }
        run.occurrences << inPeriod;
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

// What the byte pre-scan can tell already, before libical builds a tree.
ReadResult::Fault faultOfScan(const Scan &scan, const Limits &limits)
{
    if (scan.events.size() > limits.maximumEvents)
        return ReadResult::Fault::TooManyEvents;
    if (scan.longestLine > limits.maximumLineBytes)
        return ReadResult::Fault::LineTooLong;
    if (scan.tooDeep)
        return ReadResult::Fault::Truncated;
    if (!scan.isCalendar)
        return ReadResult::Fault::NotICalendar;
    if (!scan.ended)
        return ReadResult::Fault::Truncated;
    return ReadResult::Fault::None;
}

// Runs small enough that the trees libical builds for them stay small
// whatever the size of the file: each is freed once its events are read.
std::vector<Run> runsOf(const QList<ScannedEvent> &events)
{
    constexpr qsizetype eventsPerRun = 250;
    constexpr qsizetype bytesPerRun = 256 * 1024;
    std::vector<Run> runs;
    for (qsizetype e = 0; e < events.size(); ++e) {
        if (runs.empty() || runs.back().lastEvent - runs.back().firstEvent >= eventsPerRun
            || events[e].end - events[runs.back().firstEvent].begin > bytesPerRun) {
            Run run;
            run.firstEvent = e;
            runs.push_back(std::move(run));
        }
        runs.back().lastEvent = e + 1;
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

// A value of the calendar's own lines as RFC 5545 reads TEXT: a program that
// saves the calendar again escapes their commas, semicolons and backslashes
// ("20270404\,20270411"). The export writes no backslash there of its own
// (a path's is "%5C"), so its own lines read as before.
QByteArray unescapedText(QByteArrayView value)
{
    QByteArray text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            text += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            text += value[i];
        }
    }
    return text;
}

// A month's picture of the export: "X-PIKO-PICTURE:202704,/home/a/%E6%A1%9C.jpg".
std::optional<Occurrence> pictureOf(const QByteArray &value, const CalendarPeriod &period, const QTimeZone &local)
{
    const qsizetype comma = value.indexOf(',');
    const QDate month
        = QDate::fromString(QString::fromLatin1(value.left(comma)) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (comma < 0 || !month.isValid() || month < period.firstDay || month > period.lastDay)
        return std::nullopt;
    Occurrence picture;
    picture.firstDay = picture.lastDay = month;
    picture.start = month.startOfDay(local).toSecsSinceEpoch();
    picture.fileOrder = -1;
    picture.memo1 = IcsMemoText::decoded(value.mid(comma + 1));
    picture.summary = QStringLiteral("月の画像: ") + QFileInfo(picture.memo1).fileName();
    picture.origin = Occurrence::Origin::ExportedPicture;
    return picture;
}

// The export's calendar's own lines: the marks of days without an event of
// their own ("X-PIKO-MARKED:20270404,20270411") and the months' pictures.
QList<Occurrence> calendarOccurrences(
    const QList<QByteArray> &lines, const CalendarPeriod &period, const QTimeZone &local)
{
    QList<Occurrence> marks;
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray value = unescapedText(QByteArrayView(line).sliced(colon + 1));
        if (line.toUpper().startsWith("X-PIKO-PICTURE")) {
            if (const std::optional<Occurrence> picture = pictureOf(value, period, local))
                marks << *picture;
            continue;
        }
        for (const QByteArray &text : value.split(',')) {
            const QDate day = QDate::fromString(QString::fromLatin1(text.trimmed()), QStringLiteral("yyyyMMdd"));
            if (!day.isValid() || day < period.firstDay || day > period.lastDay)
                continue;
            Occurrence mark;
            mark.firstDay = mark.lastDay = day;
            mark.start = day.startOfDay(local).toSecsSinceEpoch();
            mark.fileOrder = -1;
            mark.summary = QStringLiteral("休日");
            mark.origin = Occurrence::Origin::ExportedMark;
            mark.holiday = true;
            marks << mark;
        }
    }
    return marks;
}

// The occurrences of all runs in order of their start, or the fault of a run.
ReadResult gathered(std::vector<Run> &runs, QList<Occurrence> marks)
{
    ReadResult result;
    qsizetype total = marks.size();
    for (const Run &run : runs) {
        if (run.tooCostly)
            return refused(ReadResult::Fault::RunawayRule);
        if (run.tooMany)
            return refused(ReadResult::Fault::TooManyOccurrences);
        total += run.occurrences.size();
    }
    result.occurrences.reserve(total);
    for (Run &run : runs) {
        result.events += run.read;
        result.cancelled += run.cancelled;
        result.outside += run.outside;
        result.skipped << run.skipped;
        result.occurrences.append(std::move(run.occurrences));
    }
    result.occurrences << marks;
    std::sort(result.skipped.begin(), result.skipped.end(),
        [](const SkippedEvent &a, const SkippedEvent &b) { return a.line < b.line; });
    std::stable_sort(
        result.occurrences.begin(), result.occurrences.end(), [](const Occurrence &a, const Occurrence &b) {
            if (a.start != b.start)
                return a.start < b.start;
            return a.fileOrder < b.fileOrder;
        });
    return result;
}

ReadResult readText(
    const QByteArray &text, const Scan &scan, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits)
{

    const Component zonesRoot(icalparser_parse_string(scan.zones.constData()));
    Zones zones(zonesRoot ? QList<icalcomponent *> { zonesRoot.get() } : QList<icalcomponent *> {});
    const int threads
        = std::clamp(int(scan.events.size() / 1000), 1, std::min(limits.maximumThreads, QThread::idealThreadCount()));
    std::vector<Run> runs = runsOf(scan.events);
    const qsizetype runCount = qsizetype(runs.size());
    // Each thread has its own copy of the zone: the dates of all of them are counted in it.
    const auto localZone = [&zone] { return zone.isValid() && !zone.id().isEmpty() ? QTimeZone(zone.id()) : zone; };
    onThreads(runCount, threads,
        [&](qsizetype r) { parseRun(runs[static_cast<size_t>(r)], text, scan.events, limits, zones, localZone()); });
    const QHash<QByteArray, QList<Moment>> replacedByUid = replacedInstances(runs);
    Shared shared;
    onThreads(runCount, threads, [&](qsizetype r) {
        expandRun(runs[static_cast<size_t>(r)], replacedByUid, period, localZone(), limits, shared);
    });
    return gathered(runs, calendarOccurrences(scan.calendarLines, period, zone));
}
} // namespace

ReadResult readCalendar(
    const QByteArray &contents, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits)
{
    prepareLibical();
    if (contents.size() > limits.maximumFileBytes)
        return refused(ReadResult::Fault::TooLarge);
    const Utf8Text text = utf8TextOf(contents);
    // The events are found before parsing, so that a file of a million tiny
    // events is refused before libical builds a tree of them. The shape is
    // told by ASCII alone: a file cut off inside a character is cut off,
    // not of another encoding.
    const QByteArray &bytes = text.bytes;
    const Scan scan = scanCalendar(bytes, limits);
    if (const ReadResult::Fault fault = faultOfScan(scan, limits); fault != ReadResult::Fault::None)
        return refused(fault);
    if (text.badLine > 0) {
        ReadResult result = refused(ReadResult::Fault::NotText);
        result.line = text.badLine;
        return result;
    }
    ReadResult result = readText(bytes, scan, period, zone, limits);
    result.readAsCp932 = text.fromCp932;
    return result;
}

ReadResult readCalendarFile(
    const QString &path, const CalendarPeriod &period, const QTimeZone &zone, const Limits &limits)
{
    // Never more than the limit, never waiting on a device or a pipe.
    const RegularFileRead file = readRegularFile(path, limits.maximumFileBytes);
    if (file.fault == RegularFileFault::TooLarge)
        return refused(ReadResult::Fault::TooLarge);
    if (!file.ok())
        return refused(ReadResult::Fault::CannotOpen, file.reason);
    return readCalendar(file.bytes, period, zone, limits);
}

} // namespace IcsImport
