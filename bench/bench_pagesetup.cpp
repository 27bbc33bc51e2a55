// SPDX-License-Identifier: MIT
// One drawing of the page setup's preview per layout at the window's design
// size, without a month picture and with a 12-megapixel JPEG.
#include "bench/quietmessenger.h"
#include "bench/widgetbenchmarks.h"
#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "printer/printersetup.h"
#include "ui/printing/pagesetupdialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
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
        settings->writeFirstRunDefaults(100, 100);
        holidays = std::make_unique<HolidayClass>(dir.path(), messenger);
        model.setWeekStart(0);
        model.fixPeriod(QDate(2026, 4, 1));
    }

    // 4000 x 3000 pixels with detail, so the decoder has real work.
    QString writePicture()
    {
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(image.rect(), gradient);
        for (int i = 0; i < 400; ++i) {
            painter.setPen(QColor::fromHsv((i * 37) % 360, 200, 230));
            painter.drawEllipse(QPoint((i * 97) % 4000, (i * 61) % 3000), 40 + i % 200, 30 + i % 150);
        }
        painter.end();
        image.save(path, "JPEG", 90);
        return path;
    }

    QTemporaryDir dir;
    QuietMessenger messenger;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<HolidayClass> holidays;
    CalendarModel model;
    PrinterSetup printer;
};

// The window on screen, with the 12-megapixel picture for every month or none.
std::unique_ptr<PageSetupDialog> shownDialog(Fixture &fixture, bool withPicture, benchmark::State &state)
{
    if (withPicture) {
        const QString picture = fixture.writePicture();
        for (int m = 0; m < CalendarModel::MonthCount; ++m)
            fixture.model.month(m).pictureFile = picture;
    }
    auto dialog = std::make_unique<PageSetupDialog>(*fixture.settings, fixture.model, *fixture.holidays,
        fixture.messenger, fixture.printer, QDate(2026, 4, 1), std::function<void(int)>());
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        state.SkipWithError("window not exposed");
    return dialog;
}

void previewDrawing(benchmark::State &state)
{
    Fixture fixture;
    fixture.settings->saveWholeNumber(Keys::Layout, static_cast<int>(state.range(0)));
    const std::unique_ptr<PageSetupDialog> shown = shownDialog(fixture, state.range(1) != 0, state);
    PageSetupDialog &dialog = *shown;
    for (auto _ : state)
        dialog.drawPreviewContent();
    state.SetLabel(QStringLiteral("page %1x%2 px")
                       .arg(dialog.previewPagePixels().width())
                       .arg(dialog.previewPagePixels().height())
                       .toStdString());
}
BENCHMARK(previewDrawing)
    ->ArgNames({ "layout", "picture" })
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

// Every drawing after the first at another window size, as a border is
// dragged or the window maximised: the design size and 1600 x 1000 pixels in
// turn, with and without the 12-megapixel picture.
void previewRedrawnAtAnotherSize(benchmark::State &state)
{
    Fixture fixture;
    const std::unique_ptr<PageSetupDialog> shown = shownDialog(fixture, state.range(0) != 0, state);
    PageSetupDialog &dialog = *shown;
    const QSize sizes[] = { dialog.size(), QSize(1600, 1000) };
    dialog.drawPreviewContent();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dialog.resize(sizes[++turn % 2]);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        dialog.drawPreviewContent();
    }
}
BENCHMARK(previewRedrawnAtAnotherSize)->ArgName("picture")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
