// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "print/printtopdf.h"
#include "tests/noisepictures.h"
#include "tests/notafile.h"
#include "tests/outputtargets.h"
#include "tests/pdftools.h"
#include "tests/printcommandhome.h"
#include "tests/smallfilesystem.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray fingerprint(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            all += path.toUtf8() + '\n' + file.readAll();
    }
    return all;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool givePicturesToEveryMonth(const PrintCommandHome &home)
{
    CalendarModel model;
    model.fixPeriod(QDate(2026, 10, 1));
    loadDayData(model, dayDataPath(home.dataFolder));
    return giveNoisePicturesTo(model, QDir(home.home.path())) && saveDayData(model, dayDataPath(home.dataFolder)).ok;
}
} // namespace

// The PDF command, run in-process on streams, and the program itself with no display.
class TestPrintToPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void init();
    void cleanup();

    void printsTheCalendar_data();
    void printsTheCalendar();
    void refusals_data();
    void refusals();
    void dataFileThatCannotBeReadIsRefused_data();
    void dataFileThatCannotBeReadIsRefused();
    void dayNumberRowsDoNotOverlap_data();
    void dayNumberRowsDoNotOverlap();
    void yearPageTooSmallEvenAt4Points();
    void cancelledJobLeavesNoFile();
    void fullDiskKeepsTheEarlierFile();
    void unknownLayoutPrintsAsThePreviewShowsIt_data();
    void unknownLayoutPrintsAsThePreviewShowsIt();
    void hugeFontSizeIsRefused_data();
    void hugeFontSizeIsRefused();
    void linkAtTheFileIsReplacedNotWrittenThrough_data();
    void linkAtTheFileIsReplacedNotWrittenThrough();
    void targetsThatAreNoNewFile_data();
    void targetsThatAreNoNewFile();
    void dashIsStandardOutput();
    void pictureThatCannotBeLoadedDoesNotCancel();
    void writesNothingButTheFile();
    void runsWithoutADisplay();

private:
    int run(const QStringList &arguments);
    QString pdf(const QString &name = QStringLiteral("calendar.pdf")) const { return m_home->out.filePath(name); }

    std::unique_ptr<PrintCommandHome> m_home;
    QString m_outText;
    QString m_errText;
};

void TestPrintToPdf::init()
{
    m_home = std::make_unique<PrintCommandHome>();
    QVERIFY(m_home->create());
    m_outText.clear();
    m_errText.clear();
}

void TestPrintToPdf::cleanup()
{
    m_home.reset();
}

int TestPrintToPdf::run(const QStringList &arguments)
{
    m_outText.clear();
    m_errText.clear();
    QTextStream out(&m_outText);
    QTextStream err(&m_errText);
    const int code = runPrintToPdf(arguments, *m_home->settings, m_home->programFolder, out, err);
    out.flush();
    err.flush();
    return code;
}

void TestPrintToPdf::printsTheCalendar_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QStringList>("firstPageHas");
    QTest::newRow("all, single") << 0 << QStringList {} << 12 << "595 x 842" << QStringList { "2026 10月" };
    QTest::newRow("all, double") << 1 << QStringList {} << 6 << "595 x 842" << QStringList { "2026 10月", "2026 11月" };
    QTest::newRow("all, 3×4") << 2 << QStringList {} << 1 << "595 x 842"
                              << QStringList { "2026 10月", "2027 9月", "イブ", "年末の大掃除" };
    QTest::newRow("range across the year end")
        << 0 << QStringList { "--pages", "3-4" } << 2 << "595 x 842" << QStringList { "2026 12月", "イブ", "ケーキ" };
    QTest::newRow("double, page 2, A3 landscape")
        << 1 << QStringList { "--pages", "2-2", "--paper", "a3", "--landscape" } << 1 << "1191 x 842"
        << QStringList { "2026 12月", "2027 1月", "年末の大掃除" };
    QTest::newRow("Letter by name") << 2 << QStringList { "--paper", "Letter" } << 1 << "612 x 792"
                                    << QStringList { "2027 1月" };
    // B4 and B5 are the JIS sizes of Japanese stationery; the ISO ones carry their prefix.
    QTest::newRow("B5 is JIS B5") << 2 << QStringList { "--paper", "b5" } << 1 << "516 x 729"
                                  << QStringList { "2027 1月" };
    QTest::newRow("B4 landscape is JIS B4")
        << 2 << QStringList { "--paper", "B4", "--landscape" } << 1 << "1032 x 729" << QStringList { "2027 1月" };
    QTest::newRow("ISO-B5") << 2 << QStringList { "--paper", "ISO-B5" } << 1 << "499 x 709"
                            << QStringList { "2027 1月" };
    QTest::newRow("iso-b4") << 2 << QStringList { "--paper", "iso-b4" } << 1 << "709 x 1001"
                            << QStringList { "2027 1月" };
}

void TestPrintToPdf::printsTheCalendar()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    QFETCH(int, layout);
    QFETCH(QStringList, options);
    QFETCH(int, pages);
    QFETCH(QString, pageSize);
    QFETCH(QStringList, firstPageHas);
    m_home->settings->saveWholeNumber(Keys::Layout, layout);
    QCOMPARE(run(QStringList { pdf() } + options), 0);
    QVERIFY2(m_errText.isEmpty(), qPrintable(m_errText));
    QCOMPARE(PdfTools::pageCount(pdf()), pages);
    QCOMPARE(PdfTools::pageSize(pdf()), pageSize);
    const QString text = PdfTools::text(pdf(), 1);
    for (const QString &expected : firstPageHas)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
}

void TestPrintToPdf::refusals_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << 0 << QStringList {} << "使い方: piko --print-to-pdf";
    QTest::newRow("two files") << 0 << QStringList { "a.pdf", "b.pdf" } << "使い方: piko --print-to-pdf";
    QTest::newRow("unknown option") << 0 << QStringList { "a.pdf", "--colour" } << "使い方: piko --print-to-pdf";
    QTest::newRow("--pages without range") << 0 << QStringList { "a.pdf", "--pages" } << "使い方: piko --print-to-pdf";
    QTest::newRow("range backwards") << 0 << QStringList { "a.pdf", "--pages", "3-2" } << "ページ指定の誤りです。";
    QTest::newRow("range past the calendar")
        << 1 << QStringList { "a.pdf", "--pages", "2-10" } << "ページ指定の誤りです。";
    QTest::newRow("page 0") << 0 << QStringList { "a.pdf", "--pages", "0-2" } << "ページ指定の誤りです。";
    QTest::newRow("fraction") << 0 << QStringList { "a.pdf", "--pages", "1.5-2" } << "ページ指定の誤りです。";
    QTest::newRow("not a range") << 0 << QStringList { "a.pdf", "--pages", "x" } << "ページ指定の誤りです。";
    QTest::newRow("range on a one-page layout")
        << 2 << QStringList { "a.pdf", "--pages", "1-2" } << "ページ指定の誤りです。";
    QTest::newRow("unknown paper") << 0 << QStringList { "a.pdf", "--paper", "A17" } << "A17";
}

void TestPrintToPdf::refusals()
{
    QFETCH(int, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    m_home->settings->saveWholeNumber(Keys::Layout, layout);
    QDir::setCurrent(m_home->out.path());
    QCOMPARE(run(arguments), 2);
    QVERIFY2(m_errText.contains(message), qPrintable(m_errText));
    QCOMPARE(QDir(m_home->out.path()).entryList(QDir::Files | QDir::Hidden), QStringList {});
}

void TestPrintToPdf::dataFileThatCannotBeReadIsRefused_data()
{
    addNotAFileRows();
}

void TestPrintToPdf::dataFileThatCannotBeReadIsRefused()
{
    QFETCH(NotAFile, notAFile);
    const QString csv = dayDataPath(m_home->dataFolder);
    QVERIFY(QFile::remove(csv));
    QVERIFY(putNotAFile(csv, notAFile));
    // Pages of an empty calendar instead of the user's would pass for a print.
    QCOMPARE(run({ pdf() }), 1);
    QVERIFY2(m_errText.contains(QDir::toNativeSeparators(csv)), qPrintable(m_errText));
    QVERIFY(!QFile::exists(pdf()));
    QVERIFY(notAFileIsUntouched(csv, notAFile));
}

namespace {
// The day numbers of a page, 1 to 31, as the words pdftotext finds.
QList<PdfTools::Word> dayNumbers(const QString &pdf, int page)
{
    QList<PdfTools::Word> numbers;
    for (const PdfTools::Word &word : PdfTools::words(pdf, page)) {
        bool ok = false;
        const int day = word.text.toInt(&ok);
        if (ok && day >= 1 && day <= 31 && word.text.size() <= 2)
            numbers << word;
    }
    return numbers;
}

void useEmptyCalendar(const PrintCommandHome &home)
{
    CalendarModel model;
    model.fixPeriod(QDate(2026, 10, 1));
    QVERIFY(saveDayData(model, dayDataPath(home.dataFolder)).ok);
}
} // namespace

void TestPrintToPdf::dayNumberRowsDoNotOverlap_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("dayMemos");
    QTest::addColumn<int>("pages");
    // 0: the day numbers keep their 18 points; otherwise the grids' fonts shrank.
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("single, portrait") << 0 << false << true << 12 << false;
    QTest::newRow("double, portrait") << 1 << false << true << 6 << false;
    QTest::newRow("single, landscape, no day memos") << 0 << true << false << 12 << false;
    QTest::newRow("double, landscape, no day memos") << 1 << true << false << 6 << false;
    QTest::newRow("year, portrait") << 2 << false << true << 1 << true;
    QTest::newRow("year, landscape, no day memos") << 2 << true << false << 1 << true;
}

void TestPrintToPdf::dayNumberRowsDoNotOverlap()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    QFETCH(int, layout);
    QFETCH(bool, landscape);
    QFETCH(bool, dayMemos);
    QFETCH(int, pages);
    QFETCH(bool, shrunk);
    // The first-run fonts: day numbers 18 pt, memos 7 pt, titles 18 pt, weekdays 10 pt.
    m_home->settings->saveWholeNumber(Keys::Layout, layout);
    if (!dayMemos)
        useEmptyCalendar(*m_home);
    QStringList arguments { pdf() };
    if (landscape)
        arguments << QStringLiteral("--landscape");
    QCOMPARE(run(arguments), 0);
    QVERIFY2(m_errText.isEmpty(), qPrintable(m_errText));
    QCOMPARE(PdfTools::pageCount(pdf()), pages);
    for (int page = 1; page <= pages; ++page) {
        const QList<PdfTools::Word> numbers = dayNumbers(pdf(), page);
        QCOMPARE(numbers.size(), 42 * 12 / pages);
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const PdfTools::Word &a = numbers[i];
            // pdftotext gives a word the height of its font size.
            const double points = a.yMax - a.yMin;
            if (shrunk)
                QVERIFY2(points >= 4 - 0.01 && points < 17, qPrintable(QString::number(points)));
            else
                QVERIFY2(std::abs(points - 18) < 0.01, qPrintable(QString::number(points)));
            for (qsizetype j = i + 1; j < numbers.size(); ++j) {
                const PdfTools::Word &b = numbers[j];
                const bool across = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > 0.01;
                const bool down = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > 0.01;
                QVERIFY2(!(across && down),
                    qPrintable(QStringLiteral("page %1: %2 at %3 overlaps %4 at %5")
                                   .arg(page)
                                   .arg(a.text)
                                   .arg(a.yMin)
                                   .arg(b.text)
                                   .arg(b.yMin)));
            }
        }
    }
}

void TestPrintToPdf::yearPageTooSmallEvenAt4Points()
{
    // On A4 landscape the year page's grids are 1205 twips high: with memo
    // line 1 in use (December's) the December grid does not fit even with
    // its day numbers at 4 pt, and the job is cancelled.
    m_home->settings->saveWholeNumber(Keys::Layout, 2);
    QCOMPARE(run({ pdf(), QStringLiteral("--landscape") }), 1);
    QVERIFY2(m_errText.contains(QStringLiteral("この設定では日付欄が作成できません。")), qPrintable(m_errText));
    QVERIFY(!QFile::exists(pdf()));
}

void TestPrintToPdf::cancelledJobLeavesNoFile()
{
    // Margins that leave the grids no room: the job is cancelled on its first page.
    m_home->settings->saveWholeNumber(Keys::MGBottom, 140);
    QFile earlier(pdf());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("last year's calendar");
    earlier.close();
    QCOMPARE(run({ pdf() }), 1);
    QVERIFY2(m_errText.contains(QStringLiteral("この設定では日付欄が作成できません。")), qPrintable(m_errText));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("last year's calendar"));
    earlier.close();
    QCOMPARE(QDir(m_home->out.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "calendar.pdf" });

    // A folder that does not exist: nothing to write into.
    m_home->settings->saveWholeNumber(Keys::MGBottom, 20);
    const QString nowhere = m_home->out.filePath(QStringLiteral("missing/calendar.pdf"));
    QCOMPARE(run({ nowhere }), 1);
    QVERIFY2(m_errText.contains(nowhere), qPrintable(m_errText));
    QVERIFY(!QFile::exists(nowhere));
}

void TestPrintToPdf::fullDiskKeepsTheEarlierFile()
{
    SmallFileSystem disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString file = disk.filePath(QStringLiteral("cal.pdf"));
    QCOMPARE(run({ file }), 0);
    const QByteArray earlier = contentsOf(file);
    QVERIFY(earlier.endsWith("%%EOF\n"));
    QVERIFY(earlier.size() < 64 * 1024);

    // With a picture on every page the new file needs more than the disk holds.
    QVERIFY(givePicturesToEveryMonth(*m_home));
    QCOMPARE(run({ file }), 1);
    QVERIFY2(m_errText.contains(QStringLiteral("プリンターエラー")), qPrintable(m_errText));
    QVERIFY2(m_errText.contains(file + QStringLiteral(" に書き込めません。ディスクがいっぱいです。")),
        qPrintable(m_errText));
    QCOMPARE(contentsOf(file), earlier);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "cal.pdf" });
}

void TestPrintToPdf::unknownLayoutPrintsAsThePreviewShowsIt_data()
{
    QTest::addColumn<QString>("layout");
    for (const char *layout : { "99", "-1", "3", "1e6" })
        QTest::newRow(layout) << QString::fromLatin1(layout);
}

void TestPrintToPdf::unknownLayoutPrintsAsThePreviewShowsIt()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    // The page setup shows such a layout as "画像&&Single": one month a page, with its grid.
    QFETCH(QString, layout);
    m_home->settings->save(Keys::Layout, layout);
    QCOMPARE(run({ pdf() }), 0);
    QCOMPARE(PdfTools::pageCount(pdf()), 12);
    const QString text = PdfTools::text(pdf(), 3);
    QVERIFY2(text.contains(QStringLiteral("2026 12月")) && text.contains(QStringLiteral("イブ"))
            && text.contains(QStringLiteral("31")),
        qPrintable(text));
}

void TestPrintToPdf::hugeFontSizeIsRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("size");
    QTest::newRow("weekday names, 100000 pt") << "WeekDay/WDFontSz"
                                              << "100000";
    QTest::newRow("month title, 100000 pt") << "Month/MonthFontSz"
                                            << "100000";
    QTest::newRow("month title, 1e9 pt") << "Month/MonthFontSz"
                                         << "1e9";
    QTest::newRow("month title, 1500 pt") << "Month/MonthFontSz"
                                          << "1500";
}

void TestPrintToPdf::hugeFontSizeIsRefused()
{
    // Beyond the sizes Qt measures right, a font measured tiny let the grid
    // pass its room check; no page has room for grids at such sizes.
    QFETCH(QString, key);
    QFETCH(QString, size);
    m_home->settings->saveSetting(key.section(QLatin1Char('/'), 0, 0), key.section(QLatin1Char('/'), 1), size);
    QCOMPARE(run({ pdf() }), 1);
    QVERIFY2(m_errText.contains(QStringLiteral("この設定では日付欄が作成できません。")), qPrintable(m_errText));
    QVERIFY(!QFile::exists(pdf()));
}

void TestPrintToPdf::linkAtTheFileIsReplacedNotWrittenThrough_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file of the user's") << false;
    QTest::newRow("link to nowhere") << true;
}

void TestPrintToPdf::linkAtTheFileIsReplacedNotWrittenThrough()
{
    QFETCH(bool, dangling);
    const QString precious = m_home->home.filePath(QStringLiteral("precious.txt"));
    if (!dangling) {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own words");
    }
    QVERIFY(QFile::link(precious, pdf()));
    QCOMPARE(run({ pdf() }), 0);
    QVERIFY(!QFileInfo(pdf()).isSymLink());
    QVERIFY(contentsOf(pdf()).startsWith("%PDF-"));
    if (dangling)
        QVERIFY(!QFileInfo::exists(precious));
    else
        QCOMPARE(contentsOf(precious), QByteArray("the user's own words"));
}

void TestPrintToPdf::targetsThatAreNoNewFile_data()
{
    OutputTargets::addRows();
}

void TestPrintToPdf::targetsThatAreNoNewFile()
{
    QFETCH(QString, made);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    OutputTargets::Target target(m_home->out.path(), made);
    QVERIFY(target.made());
    QCOMPARE(run({ target.path(), QStringLiteral("--pages"), QStringLiteral("2-3") }), exitCode);
    const QByteArray received = target.received();
    QVERIFY(target.stillAsItWas(exitCode == 0));
    if (exitCode != 0) {
        QVERIFY2(
            m_errText.contains(target.path() + QStringLiteral(" に書き込めません。") + reason), qPrintable(m_errText));
        return;
    }
    QVERIFY2(m_errText.isEmpty(), qPrintable(m_errText));
    if (made.startsWith(QLatin1Char('/')))
        return;
    // The whole job, both pages.
    QVERIFY(received.startsWith("%PDF-"));
    QVERIFY(received.endsWith("%%EOF\n"));
    if (PdfTools::available()) {
        QFile copy(pdf(QStringLiteral("received.pdf")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(received);
        copy.close();
        QCOMPARE(PdfTools::pageCount(copy.fileName()), 2);
    }
}

void TestPrintToPdf::dashIsStandardOutput()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->home.filePath(QStringLiteral("data")));
    m_home->settings->sync();
    QDir::setCurrent(m_home->out.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--print-to-pdf"), QStringLiteral("-") });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray received = process.readAllStandardOutput();
    QVERIFY(received.startsWith("%PDF-"));
    QVERIFY(received.endsWith("%%EOF\n"));
    // No file of that name.
    QCOMPARE(QDir(m_home->out.path()).entryList(QDir::Files | QDir::Hidden), QStringList {});

    // Standard output a pipe that nobody reads: a failed write, not the end by SIGPIPE.
    QProcess unread;
    unread.setProcessEnvironment(environment);
    unread.setChildProcessModifier([] {
        int ends[2];
        if (::pipe(ends) == 0) {
            ::close(ends[0]);
            ::dup2(ends[1], STDOUT_FILENO);
        }
    });
    unread.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--print-to-pdf"), QStringLiteral("-") });
    QVERIFY(unread.waitForFinished(60000));
    QCOMPARE(unread.exitStatus(), QProcess::NormalExit);
    QCOMPARE(unread.exitCode(), 1);
    const QString errors = QString::fromUtf8(unread.readAllStandardError());
    QVERIFY2(
        errors.contains(QStringLiteral("標準出力に書き込めません。読み取る側が閉じられました。")), qPrintable(errors));
}

void TestPrintToPdf::pictureThatCannotBeLoadedDoesNotCancel()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    CalendarModel model;
    model.fixPeriod(QDate(2026, 10, 1));
    const QString missing = m_home->home.filePath(QStringLiteral("gone.jpg"));
    const QString picture = m_home->home.filePath(QStringLiteral("autumn.png"));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QVERIFY(image.save(picture));
    model.month(0).pictureFile = missing;
    model.month(1).pictureFile = picture;
    QVERIFY(saveDayData(model, dayDataPath(m_home->dataFolder)).ok);
    QCOMPARE(run({ pdf(), QStringLiteral("--pages"), QStringLiteral("1-2") }), 0);
    QVERIFY2(m_errText.contains(missing + QStringLiteral("を表示できません。")), qPrintable(m_errText));
    QCOMPARE(PdfTools::pageCount(pdf()), 2);
}

void TestPrintToPdf::writesNothingButTheFile()
{
    const QByteArray before = fingerprint(m_home->home.path());
    QCOMPARE(run({ pdf() }), 0);
    QCOMPARE(fingerprint(m_home->home.path()), before);
    QCOMPARE(QDir(m_home->out.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "calendar.pdf" });
}

void TestPrintToPdf::runsWithoutADisplay()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    m_home->settings->saveWholeNumber(Keys::Layout, 1);
    m_home->settings->sync();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->home.filePath(QStringLiteral("data")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--print-to-pdf"), pdf(), QStringLiteral("--pages"), QStringLiteral("2-3") });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(PdfTools::pageCount(pdf()), 2);
    // The settings of XDG_CONFIG_HOME were read: double layout, Japanese month names.
    QVERIFY(PdfTools::text(pdf(), 1).contains(QStringLiteral("2026 12月")));

    QProcess refused;
    refused.setProcessEnvironment(environment);
    refused.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--print-to-pdf"), pdf(QStringLiteral("x.pdf")), QStringLiteral("--pages"),
            QStringLiteral("5-9") });
    QVERIFY(refused.waitForFinished(60000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(QString::fromUtf8(refused.readAllStandardError()).contains(QStringLiteral("ページ指定の誤りです。")));
    QVERIFY(!QFile::exists(pdf(QStringLiteral("x.pdf"))));
}

QTEST_MAIN(TestPrintToPdf)
#include "tst_printtopdf.moc"
