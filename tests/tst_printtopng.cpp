// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "print/paintersurface.h"
#include "print/pngpagessurface.h"
#include "print/printtopdf.h"
#include "print/printtopng.h"
#include "tests/pdftools.h"
#include "tests/printcommandhome.h"
#include "tests/smallfilesystem.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {
// The share of pixels whose grey levels differ by more than a quarter of the
// scale, on the two pages' common part.
double shareOfDifferingPixels(const QImage &a, const QImage &b)
{
    const QSize common = a.size().boundedTo(b.size());
    const QImage p = a.copy(QRect(QPoint(), common)).convertToFormat(QImage::Format_Grayscale8);
    const QImage q = b.copy(QRect(QPoint(), common)).convertToFormat(QImage::Format_Grayscale8);
    qint64 differing = 0;
    for (int y = 0; y < common.height(); ++y) {
        const uchar *pl = p.constScanLine(y);
        const uchar *ql = q.constScanLine(y);
        for (int x = 0; x < common.width(); ++x)
            differing += std::abs(int(pl[x]) - int(ql[x])) > 64 ? 1 : 0;
    }
    return double(differing) / (double(common.width()) * common.height());
}

// A page whose text, lines, circles and picture cross the edges of narrow
// bands.
void drawCrossingPage(DrawingSurface &surface, int page)
{
    QImage picture(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7 + page * 40) % 256, (y * 11) % 256, ((x ^ y) * 5) % 256));
    surface.setScaleLeft(-113);
    surface.setScaleTop(page == 1 ? -77 : 131);
    surface.setFontName(QStringLiteral("ＭＳ 明朝"));
    surface.setFontSize(page == 1 ? 13.5 : 21);
    surface.setFontBold(page == 2);
    surface.setFontItalic(false);
    surface.setForeColor(QColor(200, 30, 60));
    surface.setCurrentX(300);
    surface.setCurrentY(410);
    surface.print(QStringLiteral("祝日 Holiday 1234\n二行目"));
    surface.paintPicture(picture, 1700, 555, 1333, 977);
    surface.fillRectangle(97, 1503, 2111, 281, QColor(230, 240, 200));
    surface.drawRectangle(197, 1603, 1511, 681, Qt::blue);
    surface.line(913, 1217, 1311, 1417, Qt::black);
    surface.circle(2203, 1207, 217, QColor(0, 120, 0), 0.3, 5.9);
    surface.circle(1203, 607 + page * 50, 167, Qt::red, 0, 3.14);
    surface.setFontName(QStringLiteral("Times New Roman"));
    surface.setFontItalic(true);
    surface.setFontSize(9.25);
    surface.setForeColor(Qt::darkGray);
    surface.setCurrentX(1250);
    surface.setCurrentY(1010);
    surface.print(QStringLiteral("Across the band's edge"));
}
} // namespace

// The picture command, run in-process on streams, and the program itself.
class TestPrintToPng : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void init();
    void cleanup();

    void writesOnePicturePerPage_data();
    void writesOnePicturePerPage();
    void refusals_data();
    void refusals();
    void replacesEarlierPagesOnly();
    void cancelledJobWritesNothing();
    void linksAmongThePagesAreReplaced();
    void pagesThatMustNotBeReplaced_data();
    void pagesThatMustNotBeReplaced();
    void pageThatCannotBeReplacedLeavesEveryEarlierPage();
    void pageThatCannotBeEncodedLeavesEveryEarlierPage();
    void folderThatCannotBeMade();
    void matchesThePdfPages();
    void bandsAreTheWholePagesPixels_data();
    void bandsAreTheWholePagesPixels();
    void runsWithoutADisplay();

private:
    int run(const QStringList &arguments);
    QString out(const QString &name = QStringLiteral("pages")) const { return m_home->out.filePath(name); }
    QStringList files(const QString &folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    std::unique_ptr<PrintCommandHome> m_home;
    QString m_errText;
};

void TestPrintToPng::init()
{
    m_home = std::make_unique<PrintCommandHome>();
    QVERIFY(m_home->create());
}

void TestPrintToPng::cleanup()
{
    m_home.reset();
}

int TestPrintToPng::run(const QStringList &arguments)
{
    m_errText.clear();
    QString outText;
    QTextStream outStream(&outText);
    QTextStream err(&m_errText);
    const int code = runPrintToPng(arguments, *m_home->settings, m_home->programFolder, outStream, err);
    err.flush();
    return code;
}

void TestPrintToPng::writesOnePicturePerPage_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("dpi");
    QTest::newRow("all, single, 150 dpi") << 0 << QStringList {} << 12 << QSize(1240, 1754) << 150;
    QTest::newRow("all, double") << 1 << QStringList {} << 6 << QSize(1240, 1754) << 150;
    QTest::newRow("3×4, 72 dpi") << 2 << QStringList { "--dpi", "72" } << 1 << QSize(595, 842) << 72;
    QTest::newRow("range, A3 landscape, 100 dpi")
        << 0 << QStringList { "--pages", "3-4", "--paper", "a3", "--landscape", "--dpi", "100" } << 2
        << QSize(1654, 1169) << 100;
    QTest::newRow("Letter at 300 dpi") << 2 << QStringList { "--paper", "Letter", "--dpi", "300" } << 1
                                       << QSize(2550, 3300) << 300;
    QTest::newRow("B5 is JIS B5, 72 dpi")
        << 2 << QStringList { "--paper", "B5", "--dpi", "72" } << 1 << QSize(516, 729) << 72;
    // The highest resolution taken; 601 is refused.
    QTest::newRow("page 1, A5 at 600 dpi")
        << 0 << QStringList { "--pages", "1-1", "--paper", "A5", "--dpi", "600" } << 1 << QSize(3500, 4958) << 600;
}

void TestPrintToPng::writesOnePicturePerPage()
{
    QFETCH(int, layout);
    QFETCH(QStringList, options);
    QFETCH(int, pages);
    QFETCH(QSize, pixels);
    QFETCH(int, dpi);
    m_home->settings->saveWholeNumber(Keys::Layout, layout);
    // The folder is made, with its parents.
    const QString folder = out(QStringLiteral("new/pages"));
    QCOMPARE(run(QStringList { folder } + options), 0);
    QVERIFY2(m_errText.isEmpty(), qPrintable(m_errText));
    QStringList expected;
    for (int page = 1; page <= pages; ++page)
        expected << QStringLiteral("page-%1.png").arg(page, 2, 10, QLatin1Char('0'));
    QCOMPARE(files(folder), expected);
    for (const QString &name : expected) {
        QImageReader reader(QDir(folder).filePath(name));
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage page = reader.read();
        QCOMPARE(page.size(), pixels);
        QCOMPARE(qRound(page.dotsPerMeterX() * 0.0254), dpi);
        // White paper, not a transparent one, with the calendar drawn on it.
        QVERIFY(!page.hasAlphaChannel());
        QCOMPARE(page.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(page.pixelColor(page.width() - 1, page.height() - 1), QColor(Qt::white));
        int inked = 0;
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                inked += grey.constScanLine(y)[x] < 128 ? 1 : 0;
        QVERIFY(inked > 1000);
    }
}

void TestPrintToPng::refusals_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString usage = QStringLiteral("使い方: piko --print-to-png DIR");
    QTest::newRow("no folder") << 0 << QStringList {} << usage;
    QTest::newRow("two folders") << 0 << QStringList { "a", "b" } << usage;
    QTest::newRow("unknown option") << 0 << QStringList { "a", "--colour" } << usage;
    QTest::newRow("--dpi without a value") << 0 << QStringList { "a", "--dpi" } << usage;
    QTest::newRow("--dpi twice") << 0 << QStringList { "a", "--dpi", "72", "--dpi", "96" } << usage;
    QTest::newRow("dpi 0") << 0 << QStringList { "a", "--dpi", "0" } << "解像度が正しくありません: 0";
    QTest::newRow("dpi above 600") << 0 << QStringList { "a", "--dpi", "601" } << "解像度が正しくありません: 601";
    QTest::newRow("dpi with a fraction") << 0 << QStringList { "a", "--dpi", "72.5" } << "解像度が正しくありません";
    QTest::newRow("dpi not a number") << 0 << QStringList { "a", "--dpi", "high" } << "解像度が正しくありません";
    QTest::newRow("range past the calendar") << 1 << QStringList { "a", "--pages", "2-10" } << "ページ指定の誤りです。";
    QTest::newRow("unknown paper") << 0 << QStringList { "a", "--paper", "A17" } << "A17";
}

void TestPrintToPng::refusals()
{
    QFETCH(int, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    m_home->settings->saveWholeNumber(Keys::Layout, layout);
    QDir::setCurrent(m_home->out.path());
    QCOMPARE(run(arguments), 2);
    QVERIFY2(m_errText.contains(message), qPrintable(m_errText));
    // Not even the folder is made.
    QCOMPARE(
        QDir(m_home->out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {});
}

void TestPrintToPng::replacesEarlierPagesOnly()
{
    const QString folder = out();
    QVERIFY(QDir().mkpath(folder));
    const auto write = [&folder](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    for (int page = 1; page <= 12; ++page)
        write(QStringLiteral("page-%1.png").arg(page, 2, 10, QLatin1Char('0')), "last year's page");
    write(QStringLiteral("notes.txt"), "keep me");
    write(QStringLiteral("page-1.png"), "not one of ours");
    write(QStringLiteral("page-07.jpg"), "not one of ours");
    // No calendar has more pages than months, so these are the user's own.
    write(QStringLiteral("page-100.png"), "not one of ours");
    write(QStringLiteral("page-14.png"), "not one of ours");
    QVERIFY(QDir(folder).mkdir(QStringLiteral("page-13.png")));

    QCOMPARE(run({ folder, QStringLiteral("--pages"), QStringLiteral("3-4"), QStringLiteral("--dpi"),
                 QStringLiteral("30") }),
        0);
    QCOMPARE(files(folder),
        QStringList(
            { "notes.txt", "page-01.png", "page-02.png", "page-07.jpg", "page-1.png", "page-100.png", "page-14.png" }));
    QVERIFY(!QImage(QDir(folder).filePath(QStringLiteral("page-01.png"))).isNull());
    QFile notes(QDir(folder).filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("keep me"));
    QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("page-13.png"))).isDir());
}

void TestPrintToPng::cancelledJobWritesNothing()
{
    const QString folder = out();
    QVERIFY(QDir().mkpath(folder));
    QFile earlier(QDir(folder).filePath(QStringLiteral("page-01.png")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("last year's page");
    earlier.close();
    // Margins that leave the grids no room: the job is cancelled on its first page.
    m_home->settings->saveWholeNumber(Keys::MGBottom, 140);
    QCOMPARE(run({ folder }), 1);
    QVERIFY2(m_errText.contains(QStringLiteral("この設定では日付欄が作成できません。")), qPrintable(m_errText));
    QCOMPARE(files(folder), QStringList { "page-01.png" });
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("last year's page"));
}

void TestPrintToPng::pagesThatMustNotBeReplaced_data()
{
    QTest::addColumn<QString>("page");
    // "read-only" or "fifo"
    QTest::addColumn<QString>("made");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a read-only page of the job") << "page-02.png"
                                                 << "read-only" << QStringList {} << "書き込みが禁止されています。";
    // It would be removed as a page of an earlier, longer job.
    QTest::newRow("a read-only page beyond the job")
        << "page-12.png"
        << "read-only" << QStringList { "--pages", "1-3" } << "書き込みが禁止されています。";
    QTest::newRow("a FIFO at a page's name") << "page-01.png"
                                             << "fifo" << QStringList {} << "ファイルではありません。";
}

void TestPrintToPng::pagesThatMustNotBeReplaced()
{
    QFETCH(QString, page);
    QFETCH(QString, made);
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    const QString folder = out();
    const QStringList dpi { QStringLiteral("--dpi"), QStringLiteral("10") };
    QCOMPARE(run(QStringList { folder } + dpi), 0);
    const QString target = QDir(folder).filePath(page);
    if (made == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(target));
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    } else {
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // A FIFO is no file to list: the others are all there still, as they were.
    const QStringList before = files(folder);
    QHash<QString, QByteArray> earlier;
    for (const QString &name : before) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        earlier.insert(name, file.readAll());
    }

    QCOMPARE(run(QStringList { folder } + options + dpi), 1);
    QVERIFY2(m_errText.contains(QDir::toNativeSeparators(target) + QStringLiteral(" に書き込めません。") + reason),
        qPrintable(m_errText));
    QCOMPARE(files(folder), before);
    for (const QString &name : before) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == earlier.value(name), qPrintable(name));
    }
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &info), 0);
    QVERIFY(made == QLatin1String("fifo") ? S_ISFIFO(info.st_mode) : S_ISREG(info.st_mode) && !(info.st_mode & 0222));
}

void TestPrintToPng::linksAmongThePagesAreReplaced()
{
    const QString folder = out();
    QVERIFY(QDir().mkpath(folder));
    const QString precious = m_home->home.filePath(QStringLiteral("precious.txt"));
    QFile file(precious);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the user's own words");
    file.close();
    const QString nowhere = m_home->home.filePath(QStringLiteral("elsewhere/new.png"));
    QVERIFY(QDir().mkpath(QFileInfo(nowhere).path()));
    QVERIFY(QFile::link(precious, QDir(folder).filePath(QStringLiteral("page-01.png"))));
    QVERIFY(QFile::link(nowhere, QDir(folder).filePath(QStringLiteral("page-02.png"))));
    QVERIFY(QFile::link(precious, QDir(folder).filePath(QStringLiteral("page-05.png"))));

    QCOMPARE(run({ folder, QStringLiteral("--pages"), QStringLiteral("1-3"), QStringLiteral("--dpi"),
                 QStringLiteral("20") }),
        0);
    QCOMPARE(files(folder), QStringList({ "page-01.png", "page-02.png", "page-03.png" }));
    for (const QString &name : files(folder)) {
        QVERIFY2(!QFileInfo(QDir(folder).filePath(name)).isSymLink(), qPrintable(name));
        QVERIFY2(!QImage(QDir(folder).filePath(name)).isNull(), qPrintable(name));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's own words"));
    QVERIFY(!QFileInfo::exists(nowhere));
}

void TestPrintToPng::pageThatCannotBeReplacedLeavesEveryEarlierPage()
{
    // A page that no rename can replace, as another user's page in a shared
    // folder cannot: a file mounted over it.
    SmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString folder = disk.filePath(QStringLiteral("pages"));
    const QStringList dpi { QStringLiteral("--dpi"), QStringLiteral("20") };
    QCOMPARE(run(QStringList { folder } + dpi), 0);
    const QString blocked = QDir(folder).filePath(QStringLiteral("page-03.png"));
    const QString other = disk.filePath(QStringLiteral("others.png"));
    QVERIFY(QFile::copy(blocked, other));
    if (::mount(QFile::encodeName(other).constData(), QFile::encodeName(blocked).constData(), nullptr, MS_BIND, nullptr)
        != 0)
        QSKIP("cannot bind-mount a file here");
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(blocked).constData(), MNT_DETACH); });
    QHash<QString, QByteArray> earlier;
    for (const QString &name : files(folder)) {
        QFile page(QDir(folder).filePath(name));
        QVERIFY(page.open(QIODevice::ReadOnly));
        earlier.insert(name, page.readAll());
    }
    QCOMPARE(earlier.size(), 12);

    m_home->settings->saveWholeNumber(Keys::LineH, 1);
    QCOMPARE(run(QStringList { folder } + dpi), 1);
    QVERIFY2(m_errText.contains(blocked), qPrintable(m_errText));
    QCOMPARE(files(folder).size(), 12);
    for (const QString &name : files(folder)) {
        QFile page(QDir(folder).filePath(name));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY2(page.readAll() == earlier.value(name), qPrintable(name));
    }
}

void TestPrintToPng::pageThatCannotBeEncodedLeavesEveryEarlierPage()
{
    // Room for the small pages of an earlier job, not for the large ones of
    // this job: pages are encoded on other threads while later ones are
    // drawn, and one of them fails for want of space.
    SmallFileSystem disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString folder = disk.filePath(QStringLiteral("pages"));
    QCOMPARE(run({ folder, QStringLiteral("--dpi"), QStringLiteral("10") }), 0);
    QHash<QString, QByteArray> earlier;
    for (const QString &name : files(folder)) {
        QFile page(QDir(folder).filePath(name));
        QVERIFY(page.open(QIODevice::ReadOnly));
        earlier.insert(name, page.readAll());
    }
    QCOMPARE(earlier.size(), 12);

    QCOMPARE(run({ folder, QStringLiteral("--dpi"), QStringLiteral("300") }), 1);
    QVERIFY2(m_errText.contains(QStringLiteral("プリンターエラー")), qPrintable(m_errText));
    // Every earlier page as it was, and no new file left behind.
    QCOMPARE(files(folder).size(), 12);
    for (const QString &name : files(folder)) {
        QFile page(QDir(folder).filePath(name));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY2(page.readAll() == earlier.value(name), qPrintable(name));
    }
}

void TestPrintToPng::folderThatCannotBeMade()
{
    const QString blocker = out(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(run({ blocker }), 1);
    QVERIFY2(m_errText.contains(
                 QDir::toNativeSeparators(blocker) + QStringLiteral(" に書き込めません。フォルダーではありません。")),
        qPrintable(m_errText));
    const QString below = blocker + QStringLiteral("/pages");
    QCOMPARE(run({ below }), 1);
    QVERIFY2(m_errText.contains(
                 QDir::toNativeSeparators(below) + QStringLiteral(" に書き込めません。フォルダーを作れません。")),
        qPrintable(m_errText));
    QVERIFY(QFileInfo(blocker).isFile());
}

void TestPrintToPng::bandsAreTheWholePagesPixels_data()
{
    QTest::addColumn<int>("bandRows");
    QTest::addColumn<int>("dpi");
    QTest::newRow("40 rows") << 40 << 72;
    QTest::newRow("45 rows") << 45 << 96;
    QTest::newRow("64 rows") << 64 << 72;
    QTest::newRow("the page's own choice") << 0 << 72;
}

void TestPrintToPng::bandsAreTheWholePagesPixels()
{
    QFETCH(int, bandRows);
    QFETCH(int, dpi);
    const QPageSize paper(QPageSize::A6);
    const QString folder = out();
    PngPagesSurface pages(folder, paper, QPageLayout::Portrait, dpi, bandRows);
    QVERIFY(!pages.failed());
    if (bandRows > 0)
        QCOMPARE(pages.bandRows(), bandRows);
    drawCrossingPage(pages, 1);
    QVERIFY(pages.newPage());
    drawCrossingPage(pages, 2);
    QVERIFY2(pages.endDoc(), qPrintable(pages.errorString()));
    QCOMPARE(pages.writtenFiles().size(), 2);

    const QSize pixels = QPageLayout(paper, QPageLayout::Portrait, QMarginsF()).fullRectPixels(dpi).size();
    for (int page = 1; page <= 2; ++page) {
        QImage whole(pixels, QImage::Format_RGB32);
        whole.setDotsPerMeterX(qRound(dpi / 0.0254));
        whole.setDotsPerMeterY(qRound(dpi / 0.0254));
        whole.fill(Qt::white);
        {
            QPainterSurface surface(&whole);
            drawCrossingPage(surface, page);
            QVERIFY(surface.endDoc());
        }
        const QImage banded = QImage(pages.writtenFiles().at(page - 1)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(banded.size(), whole.size());
        QCOMPARE(banded.dotsPerMeterX(), whole.dotsPerMeterX());
        for (int y = 0; y < whole.height(); ++y)
            QVERIFY2(std::memcmp(banded.constScanLine(y), whole.constScanLine(y), size_t(whole.width()) * 4) == 0,
                qPrintable(QStringLiteral("page %1, row %2").arg(page).arg(y)));
    }
}

void TestPrintToPng::matchesThePdfPages()
{
    if (!PdfTools::available())
        QSKIP("poppler-utils (pdftoppm) are not installed");
    m_home->settings->saveWholeNumber(Keys::Layout, 1);
    const QString folder = out();
    QCOMPARE(run({ folder, QStringLiteral("--dpi"), QStringLiteral("100") }), 0);
    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    const QString pdf = out(QStringLiteral("calendar.pdf"));
    QCOMPARE(runPrintToPdf({ pdf }, *m_home->settings, m_home->programFolder, outStream, errStream), 0);
    const QList<QImage> reference = PdfTools::pageImages(pdf, out(QStringLiteral("reference")), 100);
    QCOMPARE(reference.size(), 6);
    for (int page = 1; page <= 6; ++page) {
        const QImage png(QDir(folder).filePath(QStringLiteral("page-%1.png").arg(page, 2, 10, QLatin1Char('0'))));
        const QImage &pdfPage = reference.at(page - 1);
        // The same paper: the rasterisers round its edge apart by a pixel at most.
        QVERIFY(std::abs(png.width() - pdfPage.width()) <= 1);
        QVERIFY(std::abs(png.height() - pdfPage.height()) <= 1);
        // The same drawing: only the edges of glyphs and lines differ.
        const double share = shareOfDifferingPixels(png, pdfPage);
        QVERIFY2(share < 0.03, qPrintable(QString::number(share)));
        QVERIFY2(
            PdfTools::difference(png, pdfPage) < 0.01, qPrintable(QString::number(PdfTools::difference(png, pdfPage))));
    }
    // A page of another month is not alike.
    const QImage first(QDir(folder).filePath(QStringLiteral("page-01.png")));
    QVERIFY(shareOfDifferingPixels(first, reference.at(1)) > 0.005);
}

void TestPrintToPng::runsWithoutADisplay()
{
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
        { QStringLiteral("--print-to-png"), out(), QStringLiteral("--pages"), QStringLiteral("2-3"),
            QStringLiteral("--dpi"), QStringLiteral("50") });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(files(out()), QStringList({ "page-01.png", "page-02.png" }));

    QProcess refused;
    refused.setProcessEnvironment(environment);
    refused.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--print-to-png"), out(QStringLiteral("other")), QStringLiteral("--dpi"),
            QStringLiteral("0") });
    QVERIFY(refused.waitForFinished(60000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(QString::fromUtf8(refused.readAllStandardError()).contains(QStringLiteral("解像度が正しくありません")));
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("other"))));
}

QTEST_MAIN(TestPrintToPng)
#include "tst_printtopng.moc"
