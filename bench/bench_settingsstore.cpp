// SPDX-License-Identifier: MIT
// The cost of the checked settings save next to QSettings' own unchecked one.
#include "core/settingsstore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void checkedSyncOfOneChange(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    store.writeFirstRunDefaults(100, 100);
    store.sync();
    int n = 0;
    for (auto _ : state) {
        store.saveTwips(Keys::PosLeft, ++n);
        benchmark::DoNotOptimize(store.sync());
    }
}
BENCHMARK(checkedSyncOfOneChange)->Unit(benchmark::kMicrosecond);

void uncheckedQSettingsSyncOfOneChange(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        SettingsStore store(path);
        store.writeFirstRunDefaults(100, 100);
    }
    QSettings settings(path, QSettings::IniFormat);
    int n = 0;
    for (auto _ : state) {
        settings.setValue(QStringLiteral("System/PosLeft"), QString::number(++n));
        settings.sync();
        benchmark::DoNotOptimize(settings.status());
    }
}
BENCHMARK(uncheckedQSettingsSyncOfOneChange)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
