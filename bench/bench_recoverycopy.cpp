// SPDX-License-Identifier: MIT
// One write of the recovery copy of a full year (12 month records and 366
// days, each with both memo lines), as it happens after a change while the
// window runs.
#include "calendarmodel.h"
#include "recoverycopy.h"

#include <QCoreApplication>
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
