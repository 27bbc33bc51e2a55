// SPDX-License-Identifier: MIT
// Table builds from huge rule files. Peak memory is the process's: run one shape at a
// time under /usr/bin/time -v, e.g.
//   /usr/bin/time -v bench_rulefile --benchmark_filter='shape:0' --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include "bench/quietmessenger.h"
#include "holidays/holidayclass.h"
#include "holidays/holidaylookup.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr qsizetype fileSize = 50 * 1024 * 1024;

enum Shape { ManyShortKeys, ManyJapaneseKeys, ManySections, OneLongLine };

// Written piece by piece, so that making the file adds nothing to the peak memory.
bool writeRepeated(QFile &file, const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    QByteArray block;
    while (block.size() + unit.size() <= 1024 * 1024)
        block += unit;
    bool ok = file.write(head) == head.size();
    qsizetype written = head.size();
    while (ok && written + block.size() <= fileSize) {
        ok = file.write(block) == block.size();
        written += block.size();
    }
    return ok && file.write(tail) == tail.size() && file.flush();
}

bool writeFileOfShape(QFile &file, Shape shape)
{
    // Read first of all sections, so the huge section's keys cannot use up the rules before it.
    const QByteArray monthly("[Monthly]\r\nA01=2026/5/6\r\n");
    switch (shape) {
    case ManyShortKeys:
        return writeRepeated(file, "[MonthDay]\r\n", "a=b\r\n", monthly);
    case ManyJapaneseKeys:
        // "祝日01=****/1/1" in CP932
        return writeRepeated(file, "[MonthDay]\r\n", "\x8f\x6a\x93\xfa\x30\x31=****/1/1\r\n", monthly);
    case ManySections:
        return writeRepeated(file, "", "[x]\r\nk=v\r\n", monthly);
    case OneLongLine:
        return writeRepeated(file, "[MonthDay]\r\nA01=", "v", "\r\n" + monthly);
    }
    return false;
}

void BuildTableFromHugeRuleFile(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("Holiday.ini")));
        if (!file.open(QIODevice::WriteOnly) || !writeFileOfShape(file, static_cast<Shape>(state.range(0)))) {
            state.SkipWithError("cannot write the rule file");
            return;
        }
        state.counters["MB"] = static_cast<double>(file.size()) / (1024 * 1024);
    }
    QuietMessenger messenger;
    bool applied = true;
    for (auto _ : state) {
        // A new engine each time: one engine reads an unchanged file only once.
        HolidayClass engine(dir.path(), messenger);
        engine.StartDate = QDate(2026, 4, 1);
        engine.buildTable();
        benchmark::DoNotOptimize(engine.markAt(35));
        applied = applied && engine.markAt(35) != HolidayClass::NoHoliday;
    }
    if (!applied)
        state.SkipWithError("the rule after the huge section was not applied");
}
BENCHMARK(BuildTableFromHugeRuleFile)
    ->ArgName("shape")
    ->DenseRange(ManyShortKeys, OneLongLine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every day from 0100-01-01 to 9999-12-31 asked of one engine, as
// --list-holidays does, with a rule file of 200,000 date rules over those
// years: some 7,400 windows, each built from the file.
void LookupsOverAllYearsWithLargeRuleFile(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("Holiday.ini")));
        QByteArray text = "[Day]\r\n";
        constexpr int keys = 200'000;
        for (int i = 0; i < keys; ++i) {
            const QDate date = QDate(100, 1, 1).addDays(qint64(i) * 3'600'000 / keys);
            text += "D" + QByteArray::number(i) + "01=" + date.toString(u"yyyy/M/d").toLatin1() + "\r\n";
        }
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
            state.SkipWithError("cannot write the rule file");
            return;
        }
        state.counters["MB"] = static_cast<double>(file.size()) / (1024 * 1024);
    }
    QuietMessenger messenger;
    qint64 holidays = 0;
    for (auto _ : state) {
        HolidayClass engine(dir.path(), messenger);
        holidays = 0;
        for (QDate date(100, 1, 1); date <= QDate(9999, 12, 31); date = date.addDays(1))
            holidays += holidayOf(engine, date) ? 1 : 0;
        state.counters["builds"] = engine.buildCount();
    }
    state.counters["holidays"] = static_cast<double>(holidays);
}
BENCHMARK(LookupsOverAllYearsWithLargeRuleFile)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
} // namespace

BENCHMARK_MAIN();
