// SPDX-License-Identifier: MIT
#include "core/fontmapping.h"
#include "print/pagerenderer.h"
#include "print/paintersurface.h"
#include "print/pdfsurface.h"
#include "print/printjob.h"
#include "tests/pdftools.h"
#include "tests/printfixture.h"

#include <QImage>
#include <QPdfWriter>
#include <QtTest>

namespace {
constexpr double TwipsPerMm = 1440.0 / 25.4;

// The whole calendar as the print dialog prints it, into a PDF.
bool printCalendar(PrintFixture &f, PdfSurface &pdf)
{
    PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
    const PageParameters params = pageParametersFor(f.settings, pdf);
    const int perPage = monthsPerPage(params.layout);
    return printPages(pdf, renderer, params, allMonths(f.model.period()), perPage, f.messenger).printed;
}
} // namespace

class TestPdfSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void pagesAndTextOfTheJob_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("pages");
        QTest::newRow("single") << 0 << 12;
        QTest::newRow("double") << 1 << 6;
        QTest::newRow("3×4") << 2 << 1;
    }
    void pagesAndTextOfTheJob()
    {
        if (!PdfTools::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
        QFETCH(int, layout);
        QFETCH(int, pages);
        PrintFixture f(QDate(2027, 4, 1));
        f.settings.saveWholeNumber(Keys::Layout, layout);
        f.settings.saveBoolean(Keys::MonthBlng, true);
        f.settings.saveBoolean(Keys::WDBlng, true);
        f.cell(QDate(2027, 5, 3)) = DayCell { -1, QStringLiteral("憲法記念日"), QStringLiteral("歯医者") };
        f.model.month(1).monthMemo = QStringLiteral("五月の予定：家族旅行");
        const QString file = f.dir.filePath(QStringLiteral("calendar.pdf"));
        PdfSurface pdf(file, QPageSize(QPageSize::A4));
        QVERIFY(printCalendar(f, pdf));
        QVERIFY(QFile::exists(file));
        // Exactly the pages drawn: no blank sheet after the last.
        QCOMPARE(PdfTools::pageCount(file), pages);
        // Qt puts A4 on whole points.
        QCOMPARE(PdfTools::pageSize(file), QStringLiteral("595 x 842"));
        const QString text = PdfTools::text(file);
        for (const QString &expected : { QStringLiteral("2027 4月"), QStringLiteral("2027 5月"),
                 QStringLiteral("憲法記念日"), QStringLiteral("歯医者"), QStringLiteral("五月の予定：家族旅行"),
                 QStringLiteral("日"), QStringLiteral("土") })
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // The mapped fonts are embedded: Japanese text in an IPA face, Latin in Liberation.
        const QString fonts = PdfTools::fonts(file);
        QVERIFY2(fonts.contains(QStringLiteral("IPA")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("Liberation")), qPrintable(fonts));
    }

    void dayNumbersStandInSevenColumnsFromThePapersCorner_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("20 mm, portrait") << 20 << false;
        QTest::newRow("5 mm, landscape") << 5 << true;
    }
    void dayNumbersStandInSevenColumnsFromThePapersCorner()
    {
        if (!PdfTools::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
        QFETCH(int, margin);
        QFETCH(bool, landscape);
        PrintFixture f(QDate(2027, 1, 1));
        for (const SettingKey *key : { &Keys::MGLeft, &Keys::MGRight, &Keys::MGTop, &Keys::MGBottom })
            f.settings.saveWholeNumber(*key, margin);
        const QString file = f.dir.filePath(QStringLiteral("columns.pdf"));
        PdfSurface pdf(file, QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QVERIFY(printCalendar(f, pdf));

        const double paperWidth = (landscape ? 842 : 595) * 20;
        const double gridArea = paperWidth - 2 * margin * TwipsPerMm;
        const double left = margin * TwipsPerMm + 0.04 * gridArea;
        const double colW = 0.92 * gridArea / 7;
        // January 2027 from Sunday 27 December: the first row holds 27..31 and 1, 2.
        const QStringList firstRow { "27", "28", "29", "30", "31", "1", "2" };
        const auto words = PdfTools::words(file, 1);
        QList<PdfTools::Word> row;
        double firstRowTop = -1;
        for (const PdfTools::Word &word : words) {
            if (row.size() < 7 && word.text == firstRow.value(row.size())
                && (firstRowTop < 0 || std::abs(word.yMin - firstRowTop) < 0.5)) {
                if (firstRowTop < 0)
                    firstRowTop = word.yMin;
                row << word;
            }
        }
        QCOMPARE(row.size(), 7);
        for (int c = 0; c < 7; ++c) {
            const double expected = (left + (c + 0.5) * colW) / 20;
            QVERIFY2(std::abs(row[c].centreX() - expected) < 1.0,
                qPrintable(
                    QStringLiteral("column %1 at %2 pt, expected %3").arg(c).arg(row[c].centreX()).arg(expected)));
        }
        // Every day number of the month stands on one of the seven centres.
        int placed = 0;
        for (const PdfTools::Word &word : words) {
            bool isDay = false;
            const int day = word.text.toInt(&isDay);
            if (!isDay || day < 1 || day > 31 || word.yMin < firstRowTop - 0.5)
                continue;
            const double column = (word.centreX() * 20 - left) / colW - 0.5;
            QVERIFY2(std::abs(column - std::round(column)) < 0.05, qPrintable(word.text));
            ++placed;
        }
        QCOMPARE(placed, 42);
    }

    void textLooksAsInTheFontOfItsStoredName_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("text");
        // Faces without a bold or italic style of their own get them made up.
        QTest::newRow("memo, bold") << QStringLiteral("ＭＳ Ｐ明朝") << 7.0 << true << false
                                    << QStringLiteral("成人の日");
        QTest::newRow("memo, italic") << QStringLiteral("ＭＳ Ｐ明朝") << 7.0 << false << true
                                      << QStringLiteral("会議");
        QTest::newRow("memo, kana and kanji")
            << QStringLiteral("ＭＳ Ｐ明朝") << 7.0 << false << false << QStringLiteral("今月の予定：家族で出かける");
        QTest::newRow("day numbers") << QStringLiteral("ＭＳ ゴシック") << 18.0 << false << false
                                     << QStringLiteral("23");
        QTest::newRow("title, kanji from the fallback")
            << QStringLiteral("Times New Roman") << 18.0 << true << false << QStringLiteral("2027 1月");
        QTest::newRow("header, regular") << QStringLiteral("Times New Roman") << 10.0 << false << false
                                         << QStringLiteral("日 Sun");
        QTest::newRow("faces in turn, bold")
            << QStringLiteral("Times New Roman") << 18.0 << true << false << QStringLiteral("1月2日 (Sat) 3月");
        QTest::newRow("faces in turn, italic")
            << QStringLiteral("Arial") << 12.0 << false << true << QStringLiteral("Memo: 会議 at 10, 休み");
        QTest::newRow("right to left beside kanji")
            << QStringLiteral("Times New Roman") << 12.0 << false << false << QStringLiteral("שלום 日 abc");
    }
    void textLooksAsInTheFontOfItsStoredName()
    {
        // However the surface picks its faces, a text measures and prints as
        // the stored font with its installed twin and fallbacks does, pixel
        // for pixel.
        QFETCH(QString, face);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, text);
        QTemporaryDir dir;
        {
            PdfSurface surface(dir.filePath(QStringLiteral("measured.pdf")), QPageSize(QPageSize::A6));
            surface.setFontName(face);
            surface.setFontSize(points);
            surface.setFontBold(bold);
            surface.setFontItalic(italic);
            QPdfWriter writer(dir.filePath(QStringLiteral("measure.pdf")));
            writer.setResolution(PdfSurface::Resolution);
            const QFontMetricsF metrics(fontFor(face, points, bold, italic), &writer);
            QCOMPARE(surface.textWidth(text), metrics.horizontalAdvance(text) * 1440 / PdfSurface::Resolution);
            surface.killDoc();
        }
        if (!PdfTools::available())
            QSKIP("poppler-utils (pdftoppm) are not installed");
        const QString drawnFile = dir.filePath(QStringLiteral("drawn.pdf"));
        {
            PdfSurface surface(drawnFile, QPageSize(QPageSize::A6));
            surface.setFontName(face);
            surface.setFontSize(points);
            surface.setFontBold(bold);
            surface.setFontItalic(italic);
            surface.setForeColor(Qt::black);
            surface.setCurrentX(720);
            surface.setCurrentY(720);
            surface.print(text);
            QVERIFY(surface.endDoc());
        }
        const QString expectedFile = dir.filePath(QStringLiteral("expected.pdf"));
        {
            QPdfWriter writer(expectedFile);
            writer.setResolution(PdfSurface::Resolution);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF()));
            const QFont font = fontFor(face, points, bold, italic);
            QPainter painter(&writer);
            painter.setFont(font);
            painter.setPen(Qt::black);
            const double corner = 720.0 * PdfSurface::Resolution / 1440;
            painter.drawText(QPointF(corner, corner + QFontMetricsF(font, &writer).ascent()), text);
        }
        const QList<QImage> drawn = PdfTools::pageImages(drawnFile, dir.filePath(QStringLiteral("d")), 200);
        const QList<QImage> expected = PdfTools::pageImages(expectedFile, dir.filePath(QStringLiteral("e")), 200);
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(expected.size(), 1);
        QImage blank(drawn[0].size(), drawn[0].format());
        blank.fill(Qt::white);
        QVERIFY(drawn[0] != blank);
        QVERIFY(drawn[0] == expected[0]);
    }

    void fontsKeepTheirSizeOnPaper()
    {
        // The same text measures the same in twips on a coarse and a fine device.
        QImage coarse(100, 100, QImage::Format_RGB32);
        QImage fine(100, 100, QImage::Format_RGB32);
        fine.setDotsPerMeterX(qRound(300 / 0.0254));
        fine.setDotsPerMeterY(qRound(300 / 0.0254));
        QPainterSurface onCoarse(&coarse);
        QPainterSurface onFine(&fine);
        QTemporaryDir dir;
        PdfSurface onPdf(dir.filePath(QStringLiteral("m.pdf")), QPageSize(QPageSize::A4));
        for (DrawingSurface *surface : std::initializer_list<DrawingSurface *> { &onCoarse, &onFine, &onPdf }) {
            surface->setFontName(QStringLiteral("Times New Roman"));
            surface->setFontSize(18);
        }
        const QString text = QStringLiteral("2027 January");
        const double reference = onPdf.textWidth(text);
        QVERIFY(reference > 1500 && reference < 3000); // about 2200 twips at 18 pt
        QVERIFY(std::abs(onFine.textWidth(text) - reference) / reference < 0.03);
        QVERIFY(std::abs(onCoarse.textWidth(text) - reference) / reference < 0.05);
        // One line of an 18 pt font is about 18 pt high.
        QVERIFY(onPdf.textHeight(text) > 18 * 20 * 0.9 && onPdf.textHeight(text) < 18 * 20 * 1.4);
        onPdf.killDoc();
    }

    void previewAtTwiceThePixelRatio()
    {
        // The preview's kept image at a device pixel ratio of 2 measures as at 1.
        QImage single(400, 566, QImage::Format_ARGB32_Premultiplied);
        QImage doubled(800, 1132, QImage::Format_ARGB32_Premultiplied);
        doubled.setDevicePixelRatio(2);
        QPainterSurface onSingle(&single);
        QPainterSurface onDoubled(&doubled);
        QCOMPARE(onDoubled.width(), onSingle.width());
        QCOMPARE(onDoubled.height(), onSingle.height());
        for (QPainterSurface *surface : { &onSingle, &onDoubled }) {
            surface->setFontName(QStringLiteral("ＭＳ ゴシック"));
            surface->setFontSize(9);
        }
        const double width = onSingle.textWidth(QStringLiteral("2027年1月"));
        QVERIFY(std::abs(onDoubled.textWidth(QStringLiteral("2027年1月")) - width) / width < 0.05);
        // Pictures are decoded at the image's own pixels.
        QCOMPARE(onDoubled.picturePixelsFor(1500, 1500), QSize(200, 200));
        QCOMPARE(onSingle.picturePixelsFor(1500, 1500), QSize(100, 100));
    }

    void paperSize()
    {
        QTemporaryDir dir;
        PdfSurface portrait(dir.filePath(QStringLiteral("p.pdf")), QPageSize(QPageSize::A4));
        // The paper as the PDF holds it, in whole points: A4 is 595 x 842.
        QCOMPARE(qRound(portrait.width()), 595 * 20);
        QCOMPARE(qRound(portrait.height()), 842 * 20);
        QCOMPARE(portrait.drawableLeft(), 0.0);
        QCOMPARE(portrait.drawableTop(), 0.0);
        QVERIFY(portrait.isPrinter());
        QCOMPARE(portrait.port(), dir.filePath(QStringLiteral("p.pdf")));
        PdfSurface landscape(dir.filePath(QStringLiteral("l.pdf")), QPageSize(QPageSize::A3), QPageLayout::Landscape);
        QCOMPARE(qRound(landscape.width()), 1191 * 20);
        QCOMPARE(qRound(landscape.height()), 842 * 20);
    }

    void killDocLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cancelled.pdf"));
        {
            PdfSurface pdf(file, QPageSize(QPageSize::A4));
            pdf.setFontName(QStringLiteral("ＭＳ 明朝"));
            pdf.print(QStringLiteral("一月"));
            QVERIFY(pdf.newPage());
            pdf.print(QStringLiteral("二月"));
            pdf.killDoc();
        }
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {});
    }

    void cancelledJobKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("calendar.pdf"));
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier calendar");
        earlier.close();
        {
            PdfSurface pdf(file, QPageSize(QPageSize::A4));
            pdf.print(QStringLiteral("x"));
            pdf.killDoc();
        }
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier calendar"));
    }

    void folderThatCannotBeWritten()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("no/such/folder/calendar.pdf"));
        PdfSurface pdf(file, QPageSize(QPageSize::A4));
        QVERIFY(pdf.failed());
        QVERIFY2(pdf.errorString().contains(file), qPrintable(pdf.errorString()));
        QVERIFY(!pdf.newPage());
        QVERIFY(!pdf.endDoc());
        QVERIFY(!QFile::exists(file));
    }

    void writeThatFailsAtTheEndIsReported()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/calendar.pdf");
        PdfSurface pdf(file, QPageSize(QPageSize::A4));
        QVERIFY(!pdf.failed());
        pdf.print(QStringLiteral("2027"));
        // The folder goes away while the job runs: the file cannot be put in place.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(!pdf.endDoc());
        QVERIFY(pdf.failed());
        QVERIFY2(pdf.errorString().contains(file), qPrintable(pdf.errorString()));
        QVERIFY(!QFile::exists(file));
    }

    void newPageStartsASheetOnlyWhenDrawnOn()
    {
        if (!PdfTools::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("two.pdf"));
        PdfSurface pdf(file, QPageSize(QPageSize::A4));
        pdf.print(QStringLiteral("one"));
        QVERIFY(pdf.newPage());
        pdf.print(QStringLiteral("two"));
        QVERIFY(pdf.newPage());
        QVERIFY(pdf.endDoc());
        QCOMPARE(PdfTools::pageCount(file), 2);
        QVERIFY(PdfTools::text(file, 2).contains(QStringLiteral("two")));
    }

    void blankTextEmbedsNoFont()
    {
        if (!PdfTools::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("blank.pdf"));
        PdfSurface pdf(file, QPageSize(QPageSize::A4));
        pdf.setFontName(QStringLiteral("ＭＳ 明朝"));
        pdf.print(QStringLiteral(" "));
        pdf.setFontName(QStringLiteral("Arial"));
        pdf.print(QStringLiteral("April"));
        QVERIFY(pdf.endDoc());
        const QString fonts = PdfTools::fonts(file);
        QVERIFY2(!fonts.contains(QStringLiteral("IPAMincho")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")), qPrintable(fonts));
    }

    void widthsKeptStayFew()
    {
        // A calendar of long, different month memos measured over and over:
        // the widths kept for measuring again stay few, and right.
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainterSurface surface(&image);
        surface.setFontName(QStringLiteral("Arial"));
        const double one = surface.textWidth(QStringLiteral("30"));
        const QString memo(200, u'm');
        for (int i = 0; i < 6000; ++i) {
            surface.textWidth(memo.left(100 + i % 100) + QString::number(i));
            surface.textWidth(QString::number(i));
        }
        QVERIFY2(surface.keptWidths() <= 4096, qPrintable(QString::number(surface.keptWidths())));
        QCOMPARE(surface.textWidth(QStringLiteral("30")), one);
        QVERIFY(surface.textWidth(memo) > surface.textWidth(memo.left(199)));
    }

    void previewImageIsDrawn()
    {
        // The page setup draws the same page into a kept image at a reduced scale.
        PrintFixture f;
        QImage image(400, 566, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainterSurface preview(&image);
            QVERIFY(!preview.isPrinter());
            QCOMPARE(preview.width(), 400 * 15.0);
            PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
            PageParameters params = pageParametersFor(f.settings, preview);
            params.month = QDate(2027, 1, 1);
            params.paperWidth = 11906;
            params.paperHeight = 16838;
            QVERIFY(renderer.drawPage(preview, params));
        }
        int dark = 0;
        for (int y = image.height() / 2; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    }
};

QTEST_MAIN(TestPdfSurface)
#include "tst_pdfsurface.moc"
