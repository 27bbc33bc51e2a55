// SPDX-License-Identifier: MIT
// The picture export of the twelve-month calendar, beside the PDF command.
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "print/printtopdf.h"
#include "print/printtopng.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// A calendar with every holiday of the year marked and named, as the fill leaves it.
struct Fixture
{
    Fixture()
    {
        QFile::copy(QStringLiteral(PIKO_SOURCE_DIR "/data/Holiday.ini"), dir.filePath(QStringLiteral("Holiday.ini")));
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
        settings->writeFirstRunDefaults(100, 100);
        settings->save(Keys::Path, dir.path());
        settings->save(Keys::Start, QStringLiteral("2027年1月"));
        CalendarModel model;
        model.fixPeriod(QDate(2027, 1, 1));
        for (QDate d(2027, 1, 1); d.year() == 2027; d = d.addDays(1))
            if (d.dayOfWeek() == 7)
                model.cellAt(d)->flag = -1;
        model.cellAt(QDate(2027, 5, 3))->memo1 = QStringLiteral("憲法記念日");
        saveDayData(model, dayDataPath(dir.path()));
    }
    int run(int (*command)(const QStringList &, const SettingsStore &, const QString &, QTextStream &, QTextStream &),
        const QStringList &arguments)
    {
        QString text;
        QTextStream out(&text);
        QTextStream err(&text);
        return command(arguments, *settings, dir.path(), out, err);
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
};

void printToPng12Pages150Dpi(benchmark::State &state)
{
    Fixture fixture;
    const QString folder = fixture.dir.filePath(QStringLiteral("pages"));
    for (auto _ : state) {
        if (fixture.run(runPrintToPng, { folder }) != 0)
            state.SkipWithError("export failed");
    }
    qint64 bytes = 0;
    for (const QFileInfo &page : QDir(folder).entryInfoList(QDir::Files))
        bytes += page.size();
    state.counters["pageFilesKiB"] = double(bytes) / 1024;
}
BENCHMARK(printToPng12Pages150Dpi)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

void printToPdf12Pages(benchmark::State &state)
{
    Fixture fixture;
    const QString file = fixture.dir.filePath(QStringLiteral("calendar.pdf"));
    for (auto _ : state) {
        if (fixture.run(runPrintToPdf, { file }) != 0)
            state.SkipWithError("export failed");
    }
}
BENCHMARK(printToPdf12Pages)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
