// SPDX-License-Identifier: MIT
#include "bench/quietmessenger.h"
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "holidays/holidaylookup.h"
#include "print/pagerenderer.h"
#include "print/pdfsurface.h"
#include "print/printjob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

extern char **environ;

namespace {
QString sourceFolder()
{
    return qEnvironmentVariable("PIKO_SOURCE_DIR", QStringLiteral(PIKO_SOURCE_DIR));
}

// A user's calendar: the shipped holidays marked and named, Sundays marked,
// memos, month memos and a camera-sized photo for every month.
struct DemoCalendar
{
    QTemporaryDir home;
    QString programFolder = home.filePath(QStringLiteral("program"));
    QString dataFolder = home.filePath(QStringLiteral("calendar"));
    QString configFolder = home.filePath(QStringLiteral("config"));
    std::unique_ptr<SettingsStore> settings;
    QuietMessenger messenger;
    CalendarModel model;
    std::unique_ptr<HolidayClass> holidays;

    explicit DemoCalendar(int layout, bool photos = true)
    {
        // For profiling the job outside the benchmark: keep the calendar and say where.
        if (qEnvironmentVariableIsSet("PIKO_BENCH_KEEP")) {
            home.setAutoRemove(false);
            fprintf(stderr, "calendar kept in %s\n", qPrintable(home.path()));
        }
        QDir().mkpath(programFolder);
        QDir().mkpath(dataFolder);
        QDir().mkpath(configFolder);
        QFile::copy(
            sourceFolder() + QStringLiteral("/data/Holiday.ini"), programFolder + QStringLiteral("/Holiday.ini"));
        settings = std::make_unique<SettingsStore>(configFolder + QStringLiteral("/ぴこれだ.ini"));
        settings->writeFirstRunDefaults(100, 100);
        settings->save(Keys::Path, dataFolder);
        settings->saveMonth(Keys::Start, QDate(2027, 1, 1));
        settings->saveWholeNumber(Keys::Layout, layout);
        settings->saveBoolean(Keys::MonthBlng, true);
        settings->saveBoolean(Keys::WDBlng, true);
        settings->saveWholeNumber(Keys::LineH, 1);
        settings->saveWholeNumber(Keys::LineV, 1);
        settings->sync();

        holidays = std::make_unique<HolidayClass>(programFolder, messenger);
        model.fixPeriod(QDate(2027, 1, 1));
        model.setWeekStart(0);
        const QString photo = home.filePath(QStringLiteral("photo.jpg"));
        if (photos)
            writePhoto(photo);
        for (int k = 0; k < 12; ++k) {
            model.month(k).pictureFile = photos ? photo : QString();
            model.month(k).monthMemo = QStringLiteral("今月の予定：家族で出かける");
        }
        for (QDate d = model.period().firstDay; d <= model.period().lastDay; d = d.addDays(1)) {
            DayCell &cell = *model.cellAt(d);
            QString name;
            if (holidayOf(*holidays, d, &name) || d.dayOfWeek() == 7)
                cell.flag = -1;
            cell.memo1 = name;
            if (d.day() == 15)
                cell.memo2 = QStringLiteral("会議");
        }
        saveDayData(model, dayDataPath(dataFolder));
    }

    static void writePhoto(const QString &path)
    {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 3000);
        sky.setColorAt(0, QColor(120, 180, 240));
        sky.setColorAt(1, QColor(30, 90, 40));
        painter.fillRect(image.rect(), sky);
        for (int i = 0; i < 400; ++i)
            painter.fillRect(
                (i * 7919) % 4000, (i * 104729) % 3000, 120, 80, QColor::fromHsv((i * 37) % 360, 160, 200));
        painter.end();
        image.save(path, "JPEG", 90);
    }
};

// The most memory this process has held so far, in MB.
double peakResidentMB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The calendar's first page into a PDF, once per iteration; the file's path.
QString printFirstPage(benchmark::State &state, DemoCalendar &calendar)
{
    const QString file = calendar.home.filePath(QStringLiteral("page.pdf"));
    PageRenderer renderer(*calendar.settings, calendar.model, *calendar.holidays, calendar.messenger);
    for (auto _ : state) {
        PdfSurface pdf(file, QPageSize(QPageSize::A4));
        PageParameters params = pageParametersFor(*calendar.settings, pdf);
        params.month = QDate(2027, 1, 1);
        if (!renderer.drawPage(pdf, params) || !pdf.endDoc())
            state.SkipWithError("the page was not drawn");
    }
    return file;
}

void OnePageToPdf(benchmark::State &state)
{
    const int layout = int(state.range(0));
    DemoCalendar calendar(layout, state.range(1) != 0);
    const QString file = printFirstPage(state, calendar);
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(OnePageToPdf)
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })
    ->ArgNames({ "layout", "photo" })
    ->Unit(benchmark::kMillisecond);

// Twelve different one-line month memos of N characters, cut to the grid's
// width on the page of the whole year.
void LongMonthMemos(benchmark::State &state)
{
    DemoCalendar calendar(2, false);
    for (int k = 0; k < 12; ++k) {
        QString memo;
        for (qint64 i = 0; i < state.range(0); ++i)
            memo += QChar(char16_t(u'a' + (i * (k + 3) + i / 7) % 26));
        calendar.model.month(k).monthMemo = memo;
    }
    printFirstPage(state, calendar);
}
BENCHMARK(LongMonthMemos)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("characters")->Unit(benchmark::kMillisecond);

// One memo of 10 MB (5,000,000 two-byte characters in PIKO.CSV) on the first
// page: a day's first or second memo line in one line, the first in lines
// of 40 characters, or the month memo. Run one at a time for its peak memory:
//   bench_print --benchmark_filter='HugeMemo/memo:0'
void HugeMemo(benchmark::State &state)
{
    DemoCalendar calendar(0, false);
    const QString kana = QStringLiteral("あいうえおかきくけこ漢字の予定ABCxyz");
    QString memo(5'000'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < memo.size(); ++i)
        memo[i] = state.range(0) == 2 && i % 41 == 40 ? QChar(u'\n') : kana[i % kana.size()];
    DayCell &day = *calendar.model.cellAt(QDate(2027, 1, 14));
    if (state.range(0) == 0 || state.range(0) == 2)
        day.memo1 = memo;
    else if (state.range(0) == 1)
        day.memo2 = memo;
    else
        calendar.model.month(0).monthMemo = memo;
    memo.clear();
    memo.squeeze();
    const double before = peakResidentMB();
    printFirstPage(state, calendar);
    state.counters["peak_MB"] = peakResidentMB();
    state.counters["peak_growth_MB"] = peakResidentMB() - before;
}
BENCHMARK(HugeMemo)->DenseRange(0, 3)->ArgName("memo")->Unit(benchmark::kMillisecond)->UseRealTime();

// The twelve pages of the single layout in one job, in-process.
void WholeJobInProcess(benchmark::State &state)
{
    DemoCalendar calendar(0, state.range(0) != 0);
    const QString file = calendar.home.filePath(QStringLiteral("calendar.pdf"));
    PageRenderer renderer(*calendar.settings, calendar.model, *calendar.holidays, calendar.messenger);
    for (auto _ : state) {
        PdfSurface pdf(file, QPageSize(QPageSize::A4));
        const PageParameters params = pageParametersFor(*calendar.settings, pdf);
        if (!printPages(pdf, renderer, params, allMonths(calendar.model.period()), 1, calendar.messenger).printed)
            state.SkipWithError("the job was not printed");
    }
}
BENCHMARK(WholeJobInProcess)->Arg(0)->Arg(1)->ArgName("photos")->Unit(benchmark::kMillisecond);

// Runs a command to its end under GNU time, which tells the peak resident
// memory of the command's largest process (in MB); -1 when it failed.
double runCommand(const QStringList &command, const QByteArrayList &environment, const QString &scratchFolder)
{
    const QString peakFile = scratchFolder + QStringLiteral("/peak.txt");
    QByteArrayList arguments { "/usr/bin/time", "-f", "%M", "-o", peakFile.toLocal8Bit() };
    for (const QString &part : command)
        arguments << part.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QByteArrayList envCopy = environment;
    std::vector<char *> envp;
    for (QByteArray &entry : envCopy)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    QFile peak(peakFile);
    if (!peak.open(QIODevice::ReadOnly))
        return -1;
    return peak.readAll().trimmed().toDouble() / 1024.0;
}

QByteArrayList environmentWith(const QByteArrayList &extra)
{
    QByteArrayList environment = extra;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        if (!text.startsWith("XDG_CONFIG_HOME=") && !text.startsWith("DISPLAY=")
            && !text.startsWith("QT_QPA_PLATFORM="))
            environment << text;
    }
    return environment;
}

void reportPeak(benchmark::State &state, double peak)
{
    state.counters["peak_MB"] = benchmark::Counter(peak, benchmark::Counter::kAvgThreads);
}

// The whole twelve-page job as a user runs it: the program, its settings and
// PIKO.CSV; with a 12-megapixel photo on every page or with no pictures (as
// the other calendar printers make it).
void WholeJobByTheCommandLine(benchmark::State &state)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/time"))) {
        state.SkipWithError("GNU time (/usr/bin/time) is not installed");
        return;
    }
    DemoCalendar calendar(0, state.range(0) != 0);
    const QString program = qEnvironmentVariable("PIKO_BINARY_DIR", QStringLiteral(PIKO_BINARY_DIR)) + "/piko";
    const QString file = calendar.home.filePath(QStringLiteral("calendar.pdf"));
    const QByteArrayList environment = environmentWith({ "XDG_CONFIG_HOME=" + calendar.configFolder.toLocal8Bit() });
    // The program reads Holiday.ini beside itself; the job is the same with the shipped one.
    double peak = 0;
    for (auto _ : state) {
        const double used
            = runCommand({ program, QStringLiteral("--print-to-pdf"), file }, environment, calendar.home.path());
        if (used < 0) {
            state.SkipWithError("piko --print-to-pdf failed");
            break;
        }
        peak = std::max(peak, used);
    }
    reportPeak(state, peak);
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(WholeJobByTheCommandLine)->Arg(0)->Arg(1)->ArgName("photos")->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the commands in turn in every round, every other round the other way
// round so no side always runs first, and reports each side's median time and
// peak: the first is piko, the second the yardstick, a third an earlier build.
void runInTurn(benchmark::State &state, const std::vector<QStringList> &commands, const QByteArrayList &environment,
    const QString &folder, const std::string &yardstick)
{
    std::vector<std::vector<double>> times(commands.size());
    std::vector<std::vector<double>> peaks(commands.size());
    int round = 0;
    for (auto _ : state) {
        double pikoSeconds = 0;
        const bool backwards = round++ % 2;
        for (size_t k = 0; k < commands.size(); ++k) {
            const size_t side = backwards ? commands.size() - 1 - k : k;
            QElapsedTimer clock;
            clock.start();
            const double used = runCommand(commands[side], environment, folder);
            const double seconds = clock.nsecsElapsed() / 1e9;
            if (used < 0) {
                state.SkipWithError(qPrintable(commands[side].join(u' ') + QStringLiteral(" failed")));
                return;
            }
            times[side].push_back(seconds * 1e3);
            peaks[side].push_back(used);
            if (side == 0)
                pikoSeconds = seconds;
        }
        state.SetIterationTime(pikoSeconds);
    }
    if (times[0].empty())
        return;
    state.counters["piko_ms"] = median(times[0]);
    state.counters[yardstick + "_ms"] = median(times[1]);
    state.counters["time_ratio"] = median(times[0]) / median(times[1]);
    state.counters["piko_peak_MB"] = median(peaks[0]);
    state.counters[yardstick + "_peak_MB"] = median(peaks[1]);
    if (commands.size() > 2) {
        state.counters["before_ms"] = median(times[2]);
        state.counters["before_ratio"] = median(times[2]) / median(times[1]);
        state.counters["before_peak_MB"] = median(peaks[2]);
    }
}

// The twelve-page job without pictures and its yardstick, bench/barepdf (a
// bare Qt program writing twelve such pages with the same faces), run in
// turn in every iteration so both meet the same load; medians of each.
// PIKO_BENCH_BEFORE names another build's piko (an earlier version) to run
// in the same rounds.
void PdfJobAgainstBareProgram(benchmark::State &state)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/time"))) {
        state.SkipWithError("GNU time (/usr/bin/time) is not installed");
        return;
    }
    DemoCalendar calendar(0, false);
    const QString binaries = qEnvironmentVariable("PIKO_BINARY_DIR", QStringLiteral(PIKO_BINARY_DIR));
    const QString before = qEnvironmentVariable("PIKO_BENCH_BEFORE");
    const QString file = calendar.home.filePath(QStringLiteral("calendar.pdf"));
    const QByteArrayList environment = environmentWith({ "XDG_CONFIG_HOME=" + calendar.configFolder.toLocal8Bit() });
    std::vector<QStringList> commands { { binaries + QStringLiteral("/piko"), QStringLiteral("--print-to-pdf"), file },
        { binaries + QStringLiteral("/bench/barepdf"), calendar.home.filePath(QStringLiteral("bare.pdf")) } };
    if (!before.isEmpty())
        commands.push_back(
            { before, QStringLiteral("--print-to-pdf"), calendar.home.filePath(QStringLiteral("before.pdf")) });
    runInTurn(state, commands, environment, calendar.home.path(), "bare");
}

BENCHMARK(PdfJobAgainstBareProgram)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The twelve pages as PNG pictures at 150 dpi (PIKO_BENCH_DPI) and their
// yardstick, pdftoppm of the same pages' PDF at the same resolution, in turn
// in every round, with PIKO_BENCH_BEFORE's piko too when it is set.
void PngJobAgainstPdftoppm(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        || !QFile::exists(QStringLiteral("/usr/bin/time"))) {
        state.SkipWithError("pdftoppm or GNU time (/usr/bin/time) is not installed");
        return;
    }
    DemoCalendar calendar(0, false);
    const QString program = qEnvironmentVariable("PIKO_BINARY_DIR", QStringLiteral(PIKO_BINARY_DIR)) + "/piko";
    const QString dpi = qEnvironmentVariable("PIKO_BENCH_DPI", QStringLiteral("150"));
    const QString before = qEnvironmentVariable("PIKO_BENCH_BEFORE");
    const QByteArrayList environment = environmentWith({ "XDG_CONFIG_HOME=" + calendar.configFolder.toLocal8Bit() });
    const QString pdf = calendar.home.filePath(QStringLiteral("calendar.pdf"));
    if (runCommand({ program, QStringLiteral("--print-to-pdf"), pdf }, environment, calendar.home.path()) < 0) {
        state.SkipWithError("piko --print-to-pdf failed");
        return;
    }
    QDir().mkpath(calendar.home.filePath(QStringLiteral("poppler")));
    std::vector<QStringList> commands { { program, QStringLiteral("--print-to-png"),
                                            calendar.home.filePath(QStringLiteral("pages")), QStringLiteral("--dpi"),
                                            dpi },
        { QStandardPaths::findExecutable(QStringLiteral("pdftoppm")), QStringLiteral("-r"), dpi, QStringLiteral("-png"),
            pdf, calendar.home.filePath(QStringLiteral("poppler/page")) } };
    if (!before.isEmpty())
        commands.push_back({ before, QStringLiteral("--print-to-png"), calendar.home.filePath(QStringLiteral("before")),
            QStringLiteral("--dpi"), dpi });
    runInTurn(state, commands, environment, calendar.home.path(), "pdftoppm");
}

BENCHMARK(PngJobAgainstPdftoppm)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same twelve months through the command-line calendar printers of Debian, for comparison.
QString reminders(const DemoCalendar &calendar)
{
    QString text;
    for (QDate d = calendar.model.period().firstDay; d <= calendar.model.period().lastDay; d = d.addDays(1)) {
        const DayCell &cell = *calendar.model.cellAt(d);
        for (const QString &memo : { cell.memo1, cell.memo2 })
            if (!memo.isEmpty())
                text += d.toString(QStringLiteral("'REM' d MMM yyyy 'MSG' ")) + memo + u'\n';
    }
    return text;
}

void comparePipeline(benchmark::State &state, const QString &tool, const QString &pipeline, const QString &input)
{
    if (QStandardPaths::findExecutable(tool).isEmpty() || !QFile::exists(QStringLiteral("/usr/bin/time"))) {
        state.SkipWithError(qPrintable(tool + QStringLiteral(" is not installed")));
        return;
    }
    DemoCalendar calendar(0, false);
    const QString inputFile = calendar.home.filePath(QStringLiteral("input"));
    QFile out(inputFile);
    out.open(QIODevice::WriteOnly);
    out.write(input.isEmpty() ? reminders(calendar).toUtf8() : input.toUtf8());
    out.close();
    const QString pdf = calendar.home.filePath(QStringLiteral("out.pdf"));
    const QString command
        = QString(pipeline).replace(QStringLiteral("IN"), inputFile).replace(QStringLiteral("OUT"), pdf);
    double peak = 0;
    for (auto _ : state) {
        const double used = runCommand(
            { QStringLiteral("/bin/sh"), QStringLiteral("-c"), command }, environmentWith({}), calendar.home.path());
        if (used < 0) {
            state.SkipWithError(qPrintable(command + QStringLiteral(" failed")));
            break;
        }
        peak = std::max(peak, used);
    }
    reportPeak(state, peak);
    state.counters["bytes"] = double(QFileInfo(pdf).size());
}

void RemindPipedIntoRem2pdf(benchmark::State &state)
{
    comparePipeline(state, QStringLiteral("rem2pdf"), QStringLiteral("remind -p12 IN 2027-01-01 | rem2pdf > OUT"), {});
}
BENCHMARK(RemindPipedIntoRem2pdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void PcalThenPs2pdf(benchmark::State &state)
{
    DemoCalendar calendar(0, false);
    // pcal's own date file: "mm/dd text".
    QString dates;
    for (QDate d = calendar.model.period().firstDay; d <= calendar.model.period().lastDay; d = d.addDays(1)) {
        const DayCell &cell = *calendar.model.cellAt(d);
        for (const QString &memo : { cell.memo1, cell.memo2 })
            if (!memo.isEmpty())
                dates += d.toString(QStringLiteral("MM/dd/yyyy ")) + memo + u'\n';
    }
    comparePipeline(state, QStringLiteral("pcal"), QStringLiteral("pcal -f IN 1 2027 12 | ps2pdf - OUT"), dates);
}
BENCHMARK(PcalThenPs2pdf)->Unit(benchmark::kMillisecond)->UseRealTime();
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
