// SPDX-License-Identifier: MIT
#include "koyomi/koyomi.h"
#include "koyomi/listkoyomi.h"

#include <QBuffer>
#include <QTextStream>

#include <benchmark/benchmark.h>

// One year's days on a calendar that has computed nothing yet.
static void BM_YearTable(benchmark::State &state)
{
    int year = 1900;
    for (auto _ : state) {
        state.PauseTiming();
        const KoyomiCalendar calendar;
        state.ResumeTiming();
        benchmark::DoNotOptimize(calendar.dayOf(QDate(year, 6, 1)));
        year = year == 2199 ? 1900 : year + 1;
    }
}
BENCHMARK(BM_YearTable)->Unit(benchmark::kMicrosecond);

static void BM_NewCalendar(benchmark::State &state)
{
    for (auto _ : state) {
        const KoyomiCalendar calendar;
        benchmark::DoNotOptimize(&calendar);
    }
}
BENCHMARK(BM_NewCalendar)->Unit(benchmark::kMicrosecond);

// What `piko --list-koyomi 1900-01-01 2199-12-31` does, into memory.
static void BM_ListWholeSpan(benchmark::State &state)
{
    for (auto _ : state) {
        const KoyomiCalendar calendar;
        QByteArray outBytes;
        QByteArray errBytes;
        QTextStream out(&outBytes);
        QTextStream err(&errBytes);
        runListKoyomi({ QStringLiteral("1900-01-01"), QStringLiteral("2199-12-31") }, calendar, out, err);
        benchmark::DoNotOptimize(outBytes.size());
    }
}
BENCHMARK(BM_ListWholeSpan)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
