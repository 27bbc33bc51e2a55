// SPDX-License-Identifier: MIT
// Opening the options window, its OK, the font chooser's family list and a
// month picture window over a camera-sized photo.
#include "bench/quietmessenger.h"
#include "bench/widgetbenchmarks.h"
#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "ui/options/fontchooser.h"
#include "ui/options/monthpicturedialog.h"
#include "ui/options/optionsdialog.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
struct Fixture
{
    Fixture()
    {
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
        settings->writeFirstRunDefaults(100, 100);
        model.fixPeriod(QDate(2027, 1, 1));
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    CalendarModel model;
    QuietMessenger messenger;
};

void openOptionsWindow(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        OptionsDialog dialog(fixture.model, *fixture.settings, fixture.messenger, {});
        benchmark::DoNotOptimize(dialog.chosenStartMonth());
    }
}
BENCHMARK(openOptionsWindow)->Unit(benchmark::kMillisecond);

void optionsOkWithoutChange(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        OptionsDialog dialog(fixture.model, *fixture.settings, fixture.messenger, {});
        state.ResumeTiming();
        dialog.okClicked();
    }
}
BENCHMARK(optionsOkWithoutChange)->Unit(benchmark::kMillisecond);

void openFontChooser(benchmark::State &state)
{
    for (auto _ : state) {
        FontChooser chooser(FontSpec { QStringLiteral("ＭＳ ゴシック"), 18, false, false }, {});
        benchmark::DoNotOptimize(chooser.chosen());
    }
}
BENCHMARK(openFontChooser)->Unit(benchmark::kMillisecond);

void openPictureWindowWithPhoto(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    if (!image.save(photo, "JPEG", 90)) {
        state.SkipWithError("photo not written");
        return;
    }
    MonthRecord record { photo, {} };
    QuietMessenger messenger;
    for (auto _ : state) {
        MonthPictureDialog dialog(record, QDate(2027, 4, 1), messenger, {});
        benchmark::DoNotOptimize(dialog.previewTwips());
    }
}
BENCHMARK(openPictureWindowWithPhoto)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
