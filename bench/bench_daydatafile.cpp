// SPDX-License-Identifier: MIT
// Loading and saving a full year: 12 month records and 366 day records.
#include "calendarmodel.h"
#include "daydatafile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
CalendarModel fullLeapYear()
{
    CalendarModel model;
    model.fixPeriod(QDate(2024, 1, 1));
    for (int m = 0; m < 12; ++m)
        model.month(m) = MonthRecord { QStringLiteral("/home/user/写真/%1月.jpg").arg(m + 1),
            QStringLiteral("%1月のメモ, 二行目\n三行目").arg(m + 1) };
    for (QDate d = model.period().firstDay; d <= model.period().lastDay; d = d.addDays(1))
        *model.cellAt(d) = DayCell { static_cast<qint16>(d.dayOfWeek() == 7 ? -1 : 0), QStringLiteral("振替休日"),
            QStringLiteral("会議 %1").arg(d.day()) };
    return model;
}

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
