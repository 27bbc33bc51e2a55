// SPDX-License-Identifier: MIT
// The print dialog's twelve pages straight into a PDF file (no printer
// installed); a queue's job is drawn the same way into its spool file.
#include "bench/quietmessenger.h"
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "print/pagerenderer.h"
#include "print/pdfsurface.h"
#include "print/printjob.h"

#include <QApplication>
#include <QFile>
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
        QFile rules(dir.filePath(QStringLiteral("Holiday.ini")));
        if (rules.open(QIODevice::WriteOnly))
            rules.write(QByteArray("[Holiday]\r\n"));
        rules.close();
        holidays = std::make_unique<HolidayClass>(HolidayClass::forRuleFile(rules.fileName(), messenger));
        model.fixPeriod(QDate(2027, 1, 1));
    }

    PrintJobResult print(DrawingSurface &printer)
    {
        PageRenderer renderer(*settings, model, *holidays, messenger);
        return printPages(
            printer, renderer, pageParametersFor(*settings, printer), allMonths(model.period()), 1, messenger);
    }

    QTemporaryDir dir;
    QuietMessenger messenger;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<HolidayClass> holidays;
    CalendarModel model;
};

void twelvePagesIntoAPdfFile(benchmark::State &state)
{
    Fixture fixture;
    const QString file = fixture.dir.filePath(QStringLiteral("calendar.pdf"));
    for (auto _ : state) {
        PdfSurface printer(file, QPageSize(QPageSize::A4));
        benchmark::DoNotOptimize(fixture.print(printer).pagesDrawn);
    }
}
BENCHMARK(twelvePagesIntoAPdfFile)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
