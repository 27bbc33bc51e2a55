// SPDX-License-Identifier: MIT
// One write of the recovery copy of a full year (12 month records and 366
// days, each with both memo lines), as it happens after a change while the
// window runs.
#include "bench/fullleapyear.h"
#include "core/calendarmodel.h"
#include "core/recoverycopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void writeRecoveryCopy(benchmark::State &state)
{
    QTemporaryDir dir;
    const CalendarModel model = fullLeapYear();
    RecoveryCopy copy(model, Recovery::pathFor(dir.filePath(QStringLiteral("recovery")), dir.filePath("PIKO.CSV")));
    for (auto _ : state) {
        if (!copy.writeNow())
            state.SkipWithError(qPrintable(copy.lastError()));
    }
}
BENCHMARK(writeRecoveryCopy)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
