// SPDX-License-Identifier: MIT
// Table builds from huge rule files. Peak memory is the process's: run one shape at a
// time under /usr/bin/time -v, e.g.
//   /usr/bin/time -v bench_rulefile --benchmark_filter='shape:0' --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include "bench/quietmessenger.h"
#include "holidays/holidayclass.h"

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
    HolidayClass engine(dir.path(), messenger);
    engine.StartDate = QDate(2026, 4, 1);
    for (auto _ : state) {
        engine.buildTable();
        benchmark::DoNotOptimize(engine.markAt(35));
    }
    if (engine.markAt(35) == HolidayClass::NoHoliday)
        state.SkipWithError("the rule after the huge section was not applied");
}
BENCHMARK(BuildTableFromHugeRuleFile)
    ->ArgName("shape")
    ->DenseRange(ManyShortKeys, OneLongLine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
