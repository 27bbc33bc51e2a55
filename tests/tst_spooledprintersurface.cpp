// SPDX-License-Identifier: MIT
#include "fontmapping.h"
#include "paintersurface.h"
#include "pdfsurface.h"
#include "pdftools.h"
#include "spooledprintersurface.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
std::unique_ptr<QPrinter> pdfPrinter(const QString &file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    return printer;
}

// Two pages with a text, lines, an arc and a picture, ending each page as the
// page composition does.
void drawTwoPages(DrawingSurface &surface)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (int page = 0; page < 2; ++page) {
        surface.setScaleLeft(surface.drawableLeft());
        surface.setScaleTop(surface.drawableTop());
        surface.setFontName(QStringLiteral("ＭＳ 明朝"));
        surface.setFontSize(24 + 12 * page);
        surface.setForeColor(page == 0 ? Qt::red : Qt::blue);
        surface.setCurrentX(1440);
        surface.setCurrentY(1440);
        surface.print(page == 0 ? QStringLiteral("一ページ目") : QStringLiteral("二ページ目"));
        const double width = surface.textWidth(QStringLiteral("一ページ目"));
        surface.line(1440, 2880, 1440 + width, 2880, Qt::black);
        surface.circle(5000, 8000, 1000 + 500 * page, Qt::red, 0, 3.14159);
        surface.paintPicture(picture, 1440, 10000, 4000 + 2000 * page, 2000);
        surface.newPage();
    }
}

} // namespace

class TestSpooledPrinterSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingReachesThePrinterBeforeEndDoc();
    void killDocPrintsNothing();
    void endDocPrintsWhatADirectJobPrints();
    void measuresAsThePrinterDoes();
    void portAndDeviceOfAPdfPrinter();
    void printerThatCannotBeginFailsAtEndDoc();
};

void TestSpooledPrinterSurface::initTestCase()
{
    installFontSubstitutions();
}

void TestSpooledPrinterSurface::nothingReachesThePrinterBeforeEndDoc()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("job.pdf"));
    SpooledPrinterSurface surface(pdfPrinter(file));
    QVERIFY(surface.isPrinter());
    drawTwoPages(surface);
    QVERIFY(!surface.failed());
    QVERIFY(surface.keptOperations() > 0);
    QVERIFY(!QFile::exists(file));
    QVERIFY(surface.endDoc());
    QVERIFY(QFile::exists(file));
    // The page ended last starts no blank sheet.
    QCOMPARE(PdfTools::pageCount(file), 2);
}

void TestSpooledPrinterSurface::killDocPrintsNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("job.pdf"));
    {
        SpooledPrinterSurface surface(pdfPrinter(file));
        drawTwoPages(surface);
        surface.killDoc();
        QCOMPARE(surface.keptOperations(), 0);
    }
    QVERIFY(!QFile::exists(file));
    QVERIFY(QDir(dir.path()).isEmpty());

    // Dropped without an end, the job is cancelled too.
    {
        SpooledPrinterSurface surface(pdfPrinter(file));
        drawTwoPages(surface);
    }
    QVERIFY(!QFile::exists(file));
}

void TestSpooledPrinterSurface::endDocPrintsWhatADirectJobPrints()
{
    QTemporaryDir dir;
    const QString spooledFile = dir.filePath(QStringLiteral("spooled.pdf"));
    const QString directFile = dir.filePath(QStringLiteral("direct.pdf"));
    {
        SpooledPrinterSurface spooled(pdfPrinter(spooledFile));
        drawTwoPages(spooled);
        QVERIFY(spooled.endDoc());
    }
    {
        PdfSurface direct(directFile, QPageSize(QPageSize::A4));
        drawTwoPages(direct);
        QVERIFY(direct.endDoc());
    }
    const QList<QImage> spooledPages = PdfTools::pageImages(spooledFile, dir.filePath(QStringLiteral("s")));
    const QList<QImage> directPages = PdfTools::pageImages(directFile, dir.filePath(QStringLiteral("d")));
    QCOMPARE(spooledPages.size(), 2);
    QCOMPARE(directPages.size(), 2);
    for (int page = 0; page < 2; ++page) {
        const double difference = PdfTools::difference(spooledPages.at(page), directPages.at(page));
        QVERIFY2(difference < 0.001, qPrintable(QString::number(difference)));
    }
    // The two pages differ from each other, so the comparison can tell pages apart.
    QVERIFY(PdfTools::difference(spooledPages.at(0), spooledPages.at(1)) > 0.005);
}

void TestSpooledPrinterSurface::measuresAsThePrinterDoes()
{
    QTemporaryDir dir;
    SpooledPrinterSurface spooled(pdfPrinter(dir.filePath(QStringLiteral("a.pdf"))));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("b.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    QPainterSurface direct(&printer);
    for (DrawingSurface *surface :
        { static_cast<DrawingSurface *>(&spooled), static_cast<DrawingSurface *>(&direct) }) {
        surface->setFontName(QStringLiteral("ＭＳ ゴシック"));
        surface->setFontSize(10.5);
        surface->setFontBold(true);
    }
    QCOMPARE(spooled.textWidth(QStringLiteral("2027年 1月")), direct.textWidth(QStringLiteral("2027年 1月")));
    QCOMPARE(spooled.textHeight(QStringLiteral("2027")), direct.textHeight(QStringLiteral("2027")));
    QCOMPARE(spooled.width(), direct.width());
    QCOMPARE(spooled.height(), direct.height());
    QCOMPARE(spooled.drawableLeft(), 0.0);
    QCOMPARE(spooled.fontName(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(spooled.fontSize(), 10.5);
    direct.killDoc();
    spooled.killDoc();
}

void TestSpooledPrinterSurface::portAndDeviceOfAPdfPrinter()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("job.pdf"));
    SpooledPrinterSurface surface(pdfPrinter(file));
    QCOMPARE(surface.port(), file);
    QCOMPARE(surface.deviceName(), QStringLiteral("PDF"));
    surface.killDoc();
}

void TestSpooledPrinterSurface::printerThatCannotBeginFailsAtEndDoc()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no such folder/job.pdf"));
    SpooledPrinterSurface surface(pdfPrinter(file));
    drawTwoPages(surface);
    QVERIFY(!surface.failed());
    QVERIFY(!surface.endDoc());
    QVERIFY(surface.failed());
    QVERIFY(!surface.errorString().isEmpty());
    QVERIFY(!QFile::exists(file));
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestSpooledPrinterSurface test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spooledprintersurface.moc"
