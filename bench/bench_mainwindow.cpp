// SPDX-License-Identifier: MIT
// The start-up sequence to the shown window, and one month view refresh.
#include "bench/quietmessenger.h"
#include "bench/widgetbenchmarks.h"
#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/monthview.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
struct Fixture
{
    Fixture()
    {
        QFile::copy(QStringLiteral(PIKO_SOURCE_DIR "/data/Holiday.ini"), dir.filePath(QStringLiteral("Holiday.ini")));
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
        settings->save(Keys::Start, QStringLiteral("2026年4月"));
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    QuietMessenger messenger;
};

void startUpToShownWindow(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        MainWindow window(*fixture.settings, fixture.messenger, fixture.dir.path());
        window.startUp();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("window not exposed");
        state.PauseTiming();
        window.runClosingSequence();
        state.ResumeTiming();
    }
}
BENCHMARK(startUpToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void refreshMonthView(benchmark::State &state)
{
    Fixture fixture;
    MainWindow window(*fixture.settings, fixture.messenger, fixture.dir.path());
    window.startUp();
    window.show();
    int tab = 1;
    for (auto _ : state) {
        window.monthView()->refreshMonthView(tab);
        tab = tab % 12 + 1;
    }
}
BENCHMARK(refreshMonthView)->Unit(benchmark::kMicrosecond);

// The whole general fill as the menu runs it: status text per day, pending
// events handled per day, the refresh at the end.
class PumpingMessenger : public QuietMessenger
{
public:
    void processPendingEvents() override { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
};

void generalFillWithStatus(benchmark::State &state)
{
    Fixture fixture;
    PumpingMessenger messenger;
    fixture.settings->save(Keys::Start, QStringLiteral("2024年1月"));
    MainWindow window(*fixture.settings, messenger, fixture.dir.path());
    window.startUp();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("window not exposed");
    for (auto _ : state)
        window.fillGeneralHolidays();
}
BENCHMARK(generalFillWithStatus)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
