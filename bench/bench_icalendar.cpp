// SPDX-License-Identifier: MIT
// Reading a large iCalendar file into the calendar, refusing hostile ones,
// and writing a full year. Peak memory is the growth of the resident set
// over one run, read from the kernel (VmHWM after resetting it).
#include "bench/fullleapyear.h"
#include "core/calendarmodel.h"
#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
const QTimeZone tokyo("Asia/Tokyo");

qint64 statusKilobytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Runs `work` once and returns how far the resident set rose above where it stood, in MB.
template<typename Work> double peakGrowthMegabytes(Work work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
        clear.close();
    }
    const qint64 before = statusKilobytes("VmRSS:");
    work();
    return double(statusKilobytes("VmHWM:") - before) / 1024.0;
}

CalendarModel emptyCalendar()
{
    CalendarModel model;
    model.fixPeriod(QDate(2027, 4, 1));
    return model;
}

// 10,000 events as a phone or web calendar exports them: times in UTC and
// in Asia/Tokyo, all-day events, descriptions, alarms; a quarter recur
// (yearly birthdays, monthly and weekly rules, some with EXDATE).
QByteArray largeCalendar()
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//JA\r\nCALSCALE:GREGORIAN\r\n"
                      "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0900\r\n"
                      "TZOFFSETTO:+0900\r\nTZNAME:JST\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\n"
                      "END:VTIMEZONE\r\n";
    const QDate first(2026, 1, 1);
    for (int i = 0; i < 10000; ++i) {
        const QDate day = first.addDays(i % 900);
        const QByteArray date = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        text += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i) + "@bench\r\nDTSTAMP:20261201T000000Z\r\n";
        text += "SUMMARY:" + QStringLiteral("予定 %1\\, 打ち合わせ\\; 資料").arg(i).toUtf8() + "\r\n";
        text += "DESCRIPTION:持ち物: 水筒\\, 帽子\\n雨天中止\r\n";
        switch (i % 4) {
        case 0:
            text += "DTSTART:" + date + "T010000Z\r\nDTEND:" + date + "T020000Z\r\n";
            break;
        case 1:
            text += "DTSTART;TZID=Asia/Tokyo:" + date + "T183000\r\nDTEND;TZID=Asia/Tokyo:" + date + "T200000\r\n";
            break;
        case 2:
            text += "DTSTART;VALUE=DATE:" + date + "\r\nDTEND;VALUE=DATE:"
                + day.addDays(1 + i % 3).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
            break;
        default:
            // The recurring quarter.
            if (i % 12 == 3) {
                text += "DTSTART;VALUE=DATE:" + day.addYears(-30).toString(QStringLiteral("yyyyMMdd")).toLatin1()
                    + "\r\nRRULE:FREQ=YEARLY\r\n";
            } else if (i % 12 == 7) {
                text += "DTSTART;TZID=Asia/Tokyo:" + date + "T090000\r\nRRULE:FREQ=MONTHLY;COUNT=24\r\n";
            } else {
                text += "DTSTART;TZID=Asia/Tokyo:" + date + "T170000\r\nDTEND;TZID=Asia/Tokyo:" + date
                    + "T180000\r\n"
                      "RRULE:FREQ=WEEKLY;UNTIL=20271231T000000Z\r\nEXDATE;TZID=Asia/Tokyo:"
                    + day.addDays(14).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T170000\r\n";
            }
            break;
        }
        text += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n";
        text += "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

void importLargeFile(benchmark::State &state)
{
    const QByteArray contents = largeCalendar();
    const CalendarModel empty = emptyCalendar();
    IcsImport::Limits limits;
    limits.maximumThreads = int(state.range(0));
    // Measured first, before the loop has grown the heap.
    qsizetype occurrences = 0;
    state.counters["peak_MB"] = peakGrowthMegabytes([&] {
        CalendarModel model = empty;
        const IcsImport::ReadResult read = IcsImport::readCalendar(contents, model.period(), tokyo, limits);
        occurrences = read.occurrences.size();
        IcsImport::apply(model, read.occurrences, IcsImport::Options());
    });
    for (auto _ : state) {
        CalendarModel model = empty;
        const IcsImport::ReadResult read = IcsImport::readCalendar(contents, model.period(), tokyo, limits);
        benchmark::DoNotOptimize(IcsImport::apply(model, read.occurrences, IcsImport::Options()).placed);
    }
    state.counters["file_MB"] = double(contents.size()) / (1024 * 1024);
    state.counters["occurrences"] = double(occurrences);
}
// The program's default of four threads, and one for comparison.
BENCHMARK(importLargeFile)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray tinyEvents(int count)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < count; ++i)
        text += "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270901\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

// Each hostile input, refused: its time and the memory it made the reader take.
void refuseHostileInput(benchmark::State &state)
{
    QByteArray contents;
    switch (state.range(0)) {
    case 0:
        state.SetLabel("a rule every second since 2000");
        contents = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20000101T000000Z\r\n"
                   "RRULE:FREQ=SECONDLY\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        break;
    case 1:
        state.SetLabel("a rule every second, counted a billion times");
        contents = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20000101T000000Z\r\n"
                   "RRULE:FREQ=SECONDLY;COUNT=1000000000\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        break;
    case 2:
        state.SetLabel("a million events (the first 64 MB)");
        contents = tinyEvents(1000000).left(IcsImport::Limits().maximumFileBytes);
        break;
    case 3: {
        state.SetLabel("12 MB cut off in an event");
        const QByteArray whole = largeCalendar().repeated(4);
        contents = whole.left(whole.size() * 3 / 4 + 1000);
        break;
    }
    case 4:
        state.SetLabel("not refused: the largest accepted, 40,000 events in 12 MB");
        contents = largeCalendar().repeated(4);
        break;
    default:
        state.SetLabel("64 MB that is not iCalendar");
        contents = QByteArray(IcsImport::Limits().maximumFileBytes, 'x');
        break;
    }
    const CalendarPeriod period = CalendarPeriod::fromStartMonth(QDate(2027, 4, 1));
    state.counters["peak_MB"]
        = peakGrowthMegabytes([&] { benchmark::DoNotOptimize(IcsImport::readCalendar(contents, period, tokyo)); });
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsImport::readCalendar(contents, period, tokyo).fault);
}
BENCHMARK(refuseHostileInput)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray wrapped(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//JA\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray dailyEvents(int count)
{
    QByteArray events;
    for (int i = 0; i < count; ++i)
        events += "BEGIN:VEVENT\r\nUID:d" + QByteArray::number(i)
            + "@bench\r\nDTSTART;VALUE=DATE:20270401\r\nRRULE:FREQ=DAILY\r\nSUMMARY:毎日\r\nEND:VEVENT\r\n";
    return wrapped(events);
}

// One event holding `bytes` of the line, again and again.
QByteArray oneEventOf(const QByteArray &line, qsizetype bytes)
{
    return wrapped("BEGIN:VEVENT\r\nUID:one@bench\r\nDTSTART;VALUE=DATE:20270501\r\nSUMMARY:一つ\r\n"
        + line.repeated(bytes / line.size()) + "END:VEVENT\r\n");
}

// A work calendar of `count` meetings, each with a long description and
// attendees, as a desktop mail program exports it.
QByteArray workExport(int count)
{
    QByteArray description = "DESCRIPTION:";
    for (int i = 0; i < 16; ++i)
        description
            += (i == 0 ? "" : "\r\n ") + QStringLiteral("議事録と資料の確認、次回までの宿題の割り振り。").toUtf8();
    QByteArray events;
    for (int i = 0; i < count; ++i) {
        const QByteArray date = QDate(2026, 1, 1).addDays(i % 700).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        events += "BEGIN:VEVENT\r\nUID:work-" + QByteArray::number(i) + "@bench\r\nDTSTAMP:20261201T000000Z\r\n"
            + "DTSTART;TZID=Tokyo Standard Time:" + date + "T100000\r\nDTEND;TZID=Tokyo Standard Time:" + date
            + "T110000\r\nSUMMARY:定例会議 " + QByteArray::number(i) + "\r\n" + description
            + "\r\nLOCATION:\r\nATTENDEE;CN=山田;RSVP=TRUE:mailto:yamada@example.com\r\n"
              "ATTENDEE;CN=佐藤;RSVP=TRUE:mailto:sato@example.com\r\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
              "END:VEVENT\r\n";
    }
    return wrapped(events);
}

// The shapes that took the most memory or time: each read whole, with its
// time, the memory the reader took beyond the file itself, and what it kept.
void readWorstShapes(benchmark::State &state)
{
    const qsizetype limit = IcsImport::Limits().maximumFileBytes;
    QByteArray contents;
    switch (state.range(0)) {
    case 0:
        state.SetLabel("5,000 daily events");
        contents = dailyEvents(5000);
        break;
    case 1:
        state.SetLabel("49,000 daily events");
        contents = dailyEvents(49000);
        break;
    case 2:
        state.SetLabel("one event of 3.9 million short lines");
        contents = oneEventOf("X:1\r\n", 15600000);
        break;
    case 3:
        state.SetLabel("16 MB of empty calendars");
        contents = QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n").repeated(16 * 1024 * 1024 / 32);
        break;
    case 4:
        state.SetLabel("a work export of 14,000 events with long descriptions");
        contents = workExport(14000);
        break;
    case 5:
        state.SetLabel("the largest: 64 MB of such events");
        contents = workExport(40000);
        contents = workExport(int(40000 * double(limit - 4096) / contents.size()));
        break;
    case 6:
        state.SetLabel("one event of 64 MB of short lines");
        contents = oneEventOf("X:1\r\n", limit - 4096);
        break;
    case 7:
        state.SetLabel("one event of 64 MB of dates");
        contents = oneEventOf("RDATE:20270601T000000Z\r\n", limit - 4096);
        break;
    case 8:
        state.SetLabel("64 MB of empty calendars");
        contents = QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n").repeated((limit - 32) / 32);
        break;
    default:
        state.SetLabel("250 events with a summary of 256 KB");
        contents = wrapped(("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270501\r\nSUMMARY:"
            + QByteArray(IcsImport::Limits().maximumLineBytes - 8, 'a') + "\r\nEND:VEVENT\r\n")
                               .repeated(250));
        break;
    }
    const CalendarPeriod period = CalendarPeriod::fromStartMonth(QDate(2027, 4, 1));
    IcsImport::ReadResult read;
    state.counters["peak_MB"] = peakGrowthMegabytes([&] { read = IcsImport::readCalendar(contents, period, tokyo); });
    state.counters["file_MB"] = double(contents.size()) / (1024 * 1024);
    state.counters["fault"] = double(read.fault);
    state.counters["occurrences"] = double(read.occurrences.size());
    state.counters["skipped"] = double(read.skipped.size());
    read = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsImport::readCalendar(contents, period, tokyo).fault);
}
BENCHMARK(readWorstShapes)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void refuseHugeFile(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.ics")));
    file.open(QIODevice::WriteOnly);
    file.resize(100 * 1024 * 1024);
    file.close();
    const CalendarPeriod period = CalendarPeriod::fromStartMonth(QDate(2027, 4, 1));
    state.counters["peak_MB"] = peakGrowthMegabytes(
        [&] { benchmark::DoNotOptimize(IcsImport::readCalendarFile(file.fileName(), period, tokyo)); });
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsImport::readCalendarFile(file.fileName(), period, tokyo).fault);
}
BENCHMARK(refuseHugeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void exportFullYear(benchmark::State &state)
{
    const CalendarModel model = fullLeapYear();
    const QDateTime stamp = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsExport::write(model, stamp, "0123456789abcdef").size());
}
BENCHMARK(exportFullYear)->Unit(benchmark::kMillisecond);

void exportFullYearToFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calendar.ics"));
    const CalendarModel model = fullLeapYear();
    const QDateTime stamp = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsExport::save(model, path, stamp, "0123456789abcdef").ok);
}
BENCHMARK(exportFullYearToFile)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
