// SPDX-License-Identifier: MIT
// Loading and saving a full year: 12 month records and 366 day records.
#include "bench/fullleapyear.h"
#include "core/calendarmodel.h"
#include "core/daydatafile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void loadFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIKO.CSV"));
    saveDayData(fullLeapYear(), path);
    CalendarModel model;
    model.fixPeriod(QDate(2024, 1, 1));
    for (auto _ : state) {
        const DayDataReadResult result = loadDayData(model, path);
        benchmark::DoNotOptimize(result.recordsRead);
    }
}
BENCHMARK(loadFile)->Unit(benchmark::kMicrosecond);

void saveFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIKO.CSV"));
    const CalendarModel model = fullLeapYear();
    for (auto _ : state) {
        const DayDataWriteResult result = saveDayData(model, path);
        benchmark::DoNotOptimize(result.ok);
    }
}
BENCHMARK(saveFile)->Unit(benchmark::kMicrosecond);

void parseOnly(benchmark::State &state)
{
    const QByteArray contents = writeDayData(fullLeapYear());
    CalendarModel model;
    model.fixPeriod(QDate(2024, 1, 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(readDayData(model, contents).recordsRead);
}
BENCHMARK(parseOnly)->Unit(benchmark::kMicrosecond);
void formatOnly(benchmark::State &state)
{
    const CalendarModel model = fullLeapYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeDayData(model).size());
}
BENCHMARK(formatOnly)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
