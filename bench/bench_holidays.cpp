// SPDX-License-Identifier: MIT
#include "bench/quietmessenger.h"
#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "holidays/generalholidayfill.h"
#include "holidays/holidayclass.h"
#include "holidays/holidaylookup.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QString shippedRuleFolder()
{
    const QString source = qEnvironmentVariable("PIKO_SOURCE_DIR", QStringLiteral(PIKO_SOURCE_DIR));
    return source + QStringLiteral("/data");
}

void BuildTableFromShippedFile(benchmark::State &state)
{
    QuietMessenger messenger;
    HolidayClass engine(shippedRuleFolder(), messenger);
    engine.StartDate = QDate(2025, 12, 1);
    for (auto _ : state) {
        engine.buildTable();
        benchmark::DoNotOptimize(engine.markAt(0));
    }
    if (engine.nextRuleIndex() < 2)
        state.SkipWithError("the shipped Holiday.ini was not found");
}
BENCHMARK(BuildTableFromShippedFile)->Unit(benchmark::kMicrosecond);

// 10,000 lookups walking two years back and forth, so that the window moves.
void LookupsAcrossTwoYears(benchmark::State &state)
{
    QuietMessenger messenger;
    HolidayClass engine(shippedRuleFolder(), messenger);
    const QDate first(2026, 1, 1);
    for (auto _ : state) {
        int holidays = 0;
        for (int i = 0; i < 10000; ++i) {
            const int day = i % 1462;
            const QDate date = first.addDays(day < 731 ? day : 1461 - day);
            holidays += holidayOf(engine, date) ? 1 : 0;
        }
        benchmark::DoNotOptimize(holidays);
    }
    state.counters["builds"] = benchmark::Counter(engine.buildCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(LookupsAcrossTwoYears)->Unit(benchmark::kMillisecond);

void LookupInsideWindow(benchmark::State &state)
{
    QuietMessenger messenger;
    HolidayClass engine(shippedRuleFolder(), messenger);
    QString name;
    engine.IsHoliday(QStringLiteral("2026/05/01"), name);
    const QDate date(2026, 5, 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(holidayOf(engine, date, &name));
}
BENCHMARK(LookupInsideWindow)->Unit(benchmark::kNanosecond);

void GeneralFillOf366Days(benchmark::State &state)
{
    QuietMessenger messenger;
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.save(Keys::Memo1Flag, QStringLiteral("1"));
    CalendarModel model;
    model.fixPeriod(QDate(2027, 10, 1)); // 2027-10-01 .. 2028-09-30: 366 days
    QString lastStatus;
    for (auto _ : state) {
        HolidayClass engine(shippedRuleFolder(), messenger);
        fillGeneralHolidays(
            model, engine, settings, messenger, [&lastStatus](const QString &text) { lastStatus = text; }, [] {});
        benchmark::DoNotOptimize(lastStatus);
    }
}
BENCHMARK(GeneralFillOf366Days)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
