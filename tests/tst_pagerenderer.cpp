// SPDX-License-Identifier: MIT
#include "print/pagerenderer.h"
#include "print/paintersurface.h"
#include "print/pdfsurface.h"
#include "print/picturecache.h"
#include "tests/hostilepictures.h"
#include "tests/koyomichecks.h"
#include "tests/printfixture.h"
#include "tests/recordingsurface.h"

#include <QImage>
#include <QtTest>

using Kind = RecordingSurface::Kind;
using Operation = RecordingSurface::Operation;

namespace {
// A4 portrait in twips.
constexpr double W = 11906;
constexpr double H = 16838;
constexpr double Mm20 = 20 * (1440.0 / 25.4);

#define QCOMPARE_NEAR(actual, expected)                                                                                \
    QVERIFY2(std::abs(double(actual) - double(expected)) < 0.05,                                                       \
        qPrintable(QStringLiteral("%1 is not %2").arg(double(actual), 0, 'f', 3).arg(double(expected), 0, 'f', 3)))

PageParameters a4(const QDate &month, qint16 layout = 0, qint16 pictureArea = 50)
{
    PageParameters params;
    params.month = month;
    params.marginTop = params.marginBottom = params.marginLeft = params.marginRight = 20;
    params.pictureArea = pictureArea;
    params.layout = layout;
    params.surfaceWidth = params.paperWidth = W;
    params.surfaceHeight = params.paperHeight = H;
    return params;
}

QString writePicture(const QTemporaryDir &dir, const QString &name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

// The titles written in the title font, in drawing order, at whatever size the grid's fit gave them.
QStringList titles(const RecordingSurface &surface)
{
    QStringList found;
    for (const Operation &op : surface.of(Kind::Text))
        if (op.fontName == u"Times New Roman" && RecordingSurface::isEnglishMonthTitle(op.text))
            found << op.text;
    return found;
}

// The vertical grid lines of each grid, left edge then right edge.
QList<QPair<double, double>> gridEdges(const RecordingSurface &surface)
{
    QList<QPair<double, double>> edges;
    const auto lines = surface.of(Kind::Line);
    QList<double> xs;
    for (const Operation &op : lines)
        if (op.x == op.x2)
            xs << op.x;
    for (qsizetype i = 0; i + 7 < xs.size(); i += 8)
        edges << qMakePair(xs[i], xs[i + 7]);
    return edges;
}
// Records like RecordingSurface, but measures texts in the faces that the
// paper uses, in twips, so that the old calendar's places are the paper's.
class RecordingWithFaces : public RecordingSurface
{
public:
    RecordingWithFaces(double width, double height) : RecordingSurface(true, width, height)
    {
        m_image.setDotsPerMeterX(qRound(1440 / 0.0254));
        m_image.setDotsPerMeterY(qRound(1440 / 0.0254));
        m_measure = std::make_unique<QPainterSurface>(&m_image);
    }
    void setFontName(const QString &name) override
    {
        RecordingSurface::setFontName(name);
        m_measure->setFontName(name);
    }
    void setFontSize(double points) override
    {
        RecordingSurface::setFontSize(points);
        m_measure->setFontSize(points);
    }
    void setFontBold(bool bold) override
    {
        RecordingSurface::setFontBold(bold);
        m_measure->setFontBold(bold);
    }
    void setFontItalic(bool italic) override
    {
        RecordingSurface::setFontItalic(italic);
        m_measure->setFontItalic(italic);
    }
    double textWidth(const QString &text) override { return m_measure->textWidth(text); }
    double textHeight(const QString &text) override { return m_measure->textHeight(text); }

private:
    QImage m_image { 1, 1, QImage::Format_ARGB32_Premultiplied };
    std::unique_ptr<QPainterSurface> m_measure;
};
} // namespace

class TestPageRenderer : public QObject
{
    Q_OBJECT

private slots:
    void units()
    {
        QCOMPARE_NEAR(mmToTwips(20), 1133.858);
        QCOMPARE_NEAR(mmToTwips(0), 0);
        RecordingSurface printer;
        RecordingSurface preview(false);
        PageParameters params = a4(QDate(2027, 1, 1));
        QCOMPARE_NEAR(toSurfaceX(printer, params, 5000), 5000);
        params.surfaceWidth = W / 4;
        params.surfaceHeight = H / 2;
        QCOMPARE_NEAR(toSurfaceX(preview, params, 4000), 1000);
        QCOMPARE_NEAR(toSurfaceY(preview, params, 4000), 2000);
    }

    void gridArea_data()
    {
        QTest::addColumn<int>("pictureArea");
        QTest::addColumn<double>("gridTop");
        // The picture area's nominal bottom, or the top margin where that lies higher.
        QTest::newRow("picture area 50 %") << 50 << H / 2;
        QTest::newRow("picture area 0") << 0 << Mm20;
        QTest::newRow("picture area above the margin") << 5 << Mm20;
    }
    void gridArea()
    {
        QFETCH(int, pictureArea);
        QFETCH(double, gridTop);
        PrintFixture f;
        f.settings.saveWholeNumber(Keys::LineH, 1);
        f.settings.saveWholeNumber(Keys::LineV, 1);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        QVERIFY(renderer.drawPage(surface, a4(QDate(2027, 1, 1), 0, qint16(pictureArea))));

        const double colW = W - 2 * Mm20;
        const auto edges = gridEdges(surface);
        QCOMPARE(edges.size(), 1);
        QCOMPARE_NEAR(edges[0].first, Mm20 + 0.04 * colW);
        QCOMPARE_NEAR(edges[0].second, Mm20 + 0.96 * colW);
        const auto title = surface.texts(QStringLiteral("2027 January"));
        QCOMPARE(title.size(), 1);
        QCOMPARE_NEAR(title[0].y, gridTop + 360);
        // The sixth row ends at 0.9 of the height below the header: the grid runs to the bottom margin.
        QList<double> ys;
        for (const Operation &op : surface.of(Kind::Line))
            if (op.y == op.y2)
                ys << op.y;
        QCOMPARE(ys.size(), 7);
        QCOMPARE_NEAR(ys[0] + (ys[6] - ys[0]) / 0.9, H - Mm20);
        QCOMPARE(surface.count(Kind::NewPage), 1);
        QCOMPARE(surface.operations.last().kind, Kind::NewPage);
    }

    void pictureRectangle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("pictureWidth");
        QTest::addColumn<double>("pictureHeight");
        const double areaWidth = W - 2 * Mm20;
        const double areaHeight = H / 2 - Mm20;
        // Wider than the area's shape: the full width, against the top margin.
        QTest::newRow("landscape") << 400 << 100 << Mm20 << areaWidth << areaWidth / 4;
        // Taller: the area's height, centred between the margins.
        QTest::newRow("portrait") << 100 << 400 << Mm20 + areaWidth / 2 - areaHeight / 8 << areaHeight / 4
                                  << areaHeight;
    }
    void pictureRectangle()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, left);
        QFETCH(double, pictureWidth);
        QFETCH(double, pictureHeight);
        PrintFixture f;
        f.model.month(0).pictureFile = writePicture(f.dir, QStringLiteral("picture.png"), width, height);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        QVERIFY(renderer.drawPage(surface, a4(QDate(2027, 1, 1))));
        const auto pictures = surface.of(Kind::Picture);
        QCOMPARE(pictures.size(), 1);
        QCOMPARE_NEAR(pictures[0].x, left);
        QCOMPARE_NEAR(pictures[0].y, Mm20);
        QCOMPARE_NEAR(pictures[0].x2, pictureWidth);
        QCOMPARE_NEAR(pictures[0].y2, pictureHeight);
        // Decoded no larger than the file and no larger than the place needs.
        QVERIFY(pictures[0].pictureSize.width() <= width);
        QVERIFY(pictures[0].pictureSize.width() <= std::ceil(pictureWidth / 15));
        // The grids start at the nominal bottom of the area whatever the picture took.
        const auto title = surface.texts(QStringLiteral("2027 January"));
        QCOMPARE(title.size(), 1);
        QCOMPARE_NEAR(title[0].y, H / 2 + 360);
        QVERIFY(f.messenger.informations.isEmpty());
    }

    void largePictureIsDecodedAtThePlacesSize()
    {
        PrintFixture f;
        f.model.month(0).pictureFile = writePicture(f.dir, QStringLiteral("big.jpg"), 3000, 1500);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        QVERIFY(renderer.drawPage(surface, a4(QDate(2027, 1, 1))));
        const auto pictures = surface.of(Kind::Picture);
        QCOMPARE(pictures.size(), 1);
        // 643 pixels across are needed; a JPEG may keep its decoder's scale just above that.
        QVERIFY2(pictures[0].pictureSize.width() <= 643 * 1.25,
            qPrintable(QString::number(pictures[0].pictureSize.width())));
        QVERIFY(pictures[0].pictureSize.width() >= 600);
    }

    void previewCacheDrawsTheSamePictureDecodedOnce()
    {
        PrintFixture f;
        f.model.month(0).pictureFile = writePicture(f.dir, QStringLiteral("big.jpg"), 3000, 1500);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface afresh;
        QVERIFY(renderer.drawPage(afresh, a4(QDate(2027, 1, 1))));
        PictureCache cache(QSize(1920, 1080));
        renderer.setPictureCache(&cache);
        for (int drawing = 0; drawing < 3; ++drawing) {
            RecordingSurface surface;
            QVERIFY(renderer.drawPage(surface, a4(QDate(2027, 1, 1))));
            const auto pictures = surface.of(Kind::Picture);
            QCOMPARE(pictures.size(), 1);
            const auto expected = afresh.of(Kind::Picture);
            QCOMPARE_NEAR(pictures[0].x, expected[0].x);
            QCOMPARE_NEAR(pictures[0].y, expected[0].y);
            QCOMPARE_NEAR(pictures[0].x2, expected[0].x2);
            QCOMPARE_NEAR(pictures[0].y2, expected[0].y2);
            QVERIFY(pictures[0].pictureSize.width() <= 643);
        }
        QCOMPARE(cache.decodes(), 1);
        QVERIFY(f.messenger.informations.isEmpty());
    }

    void pictureThatCannotBeShown_data()
    {
        HostilePictures::addRows();
        QTest::newRow("missing file") << QStringLiteral("gone.bmp") << QByteArray("<none>");
    }
    void pictureThatCannotBeShown()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contents);
        PrintFixture f;
        const QString path = contents == "<none>" ? f.dir.filePath(fileName)
                                                  : HostilePictures::write(QDir(f.dir.path()), fileName, contents);
        f.model.month(0).pictureFile = path;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        const auto checkMessage = [&] {
            QCOMPARE(f.messenger.informations.size(), 1);
            const QString message = f.messenger.informations.takeFirst();
            QVERIFY2(message.startsWith(QDir::toNativeSeparators(path) + QStringLiteral("を表示できません。")),
                qPrintable(message));
            // The loader's reason follows.
            QVERIFY(message.size() > path.size() + 9);
        };

        RecordingSurface surface;
        QVERIFY(renderer.drawPage(surface, a4(QDate(2027, 1, 1))));
        checkMessage();
        QCOMPARE(surface.count(Kind::Picture), 0);
        QCOMPARE(titles(surface), QStringList { "2027 January" });

        // The preview's image and the printed PDF read the picture at their own sizes.
        QImage preview(595, 842, QImage::Format_ARGB32_Premultiplied);
        preview.fill(Qt::white);
        {
            QPainterSurface previewSurface(&preview);
            PageParameters params = a4(QDate(2027, 1, 1));
            params.surfaceWidth = preview.width();
            params.surfaceHeight = preview.height();
            QVERIFY(renderer.drawPage(previewSurface, params));
        }
        checkMessage();

        const QString pdf = f.dir.filePath(QStringLiteral("page.pdf"));
        PdfSurface printer(pdf, QPageSize(QPageSize::A4));
        QVERIFY(renderer.drawPage(printer, a4(QDate(2027, 1, 1))));
        QVERIFY(printer.endDoc());
        checkMessage();
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void monthAlignment_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("single, third month") << 0 << QDate(2027, 3, 1) << QStringList { "2027 March" };
        QTest::newRow("double, second month")
            << 1 << QDate(2027, 2, 1) << QStringList { "2027 January", "2027 February" };
        QTest::newRow("double, third month") << 1 << QDate(2027, 3, 1) << QStringList { "2027 March", "2027 April" };
        QStringList year;
        for (int m = 1; m <= 12; ++m)
            year << QStringLiteral("2027 ") + QLocale(QLocale::English).monthName(m);
        QTest::newRow("3×4, any month") << 2 << QDate(2027, 7, 1) << year;
        QTest::newRow("unknown layout draws no grid") << 5 << QDate(2027, 1, 1) << QStringList {};
    }
    void monthAlignment()
    {
        QFETCH(int, layout);
        QFETCH(QDate, month);
        QFETCH(QStringList, expected);
        PrintFixture f;
        // The page's picture is its first month's: a wide one for January, tall for February.
        f.model.month(0).pictureFile = writePicture(f.dir, QStringLiteral("jan.png"), 200, 100);
        f.model.month(1).pictureFile = writePicture(f.dir, QStringLiteral("feb.png"), 100, 200);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        QVERIFY(renderer.drawPage(surface, a4(month, qint16(layout))));
        QCOMPARE(titles(surface), expected);
        if (layout == 1 && month.month() == 2) {
            const auto pictures = surface.of(Kind::Picture);
            QCOMPARE(pictures.size(), 1);
            QVERIFY(pictures[0].pictureSize.width() > pictures[0].pictureSize.height());
        }
    }

    void threeByFourPlaces()
    {
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        QVERIFY(renderer.drawPage(surface, a4(QDate(2027, 1, 1), 2)));
        const double colW = (W - 2 * Mm20) / 3;
        const double rowH = (H - Mm20 - H / 2) / 4;
        // At the first-run fonts a grid needs 360 + 360 + 3 × 200 for the
        // header and 6 × 360 / 0.9 for the rows: 3720, more than its row has.
        const double size = 18 * rowH / 3720;
        QList<Operation> written;
        for (const Operation &op : surface.of(Kind::Text))
            if (op.fontName == u"Times New Roman" && titles(surface).contains(op.text))
                written << op;
        QCOMPARE(written.size(), 12);
        for (int i = 0; i < 12; ++i) {
            const double left = Mm20 + (i % 3) * colW + 0.04 * colW;
            const double right = Mm20 + (i % 3) * colW + 0.96 * colW;
            QCOMPARE_NEAR(written[i].fontSize, size);
            QCOMPARE_NEAR(written[i].x, (left + right - RecordingSurface::widthOf(written[i].text, size)) / 2);
            QCOMPARE_NEAR(written[i].y, H / 2 + (i / 3) * rowH + 20 * size);
        }
    }

    void yearInTheMiddle_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("middleYears");
        QTest::newRow("double, April and May") << 1 << QDate(2027, 4, 1) << QStringList { "April", "May" } << 1;
        QTest::newRow("double, December and January")
            << 1 << QDate(2027, 12, 1) << QStringList { "2027 December", "2028 January" } << 0;
        QTest::newRow("single") << 0 << QDate(2027, 4, 1) << QStringList { "2027 April" } << 0;
    }
    void yearInTheMiddle()
    {
        QFETCH(int, layout);
        QFETCH(QDate, month);
        QFETCH(QStringList, expected);
        QFETCH(int, middleYears);
        PrintFixture f(QDate(2027, 4, 1));
        f.settings.saveWholeNumber(Keys::YearLayout, 3);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        QVERIFY(renderer.drawPage(surface, a4(month, qint16(layout))));
        QCOMPARE(titles(surface), expected);
        const auto years = surface.texts(QString::number(month.year()));
        QCOMPARE(years.size(), middleYears);
        if (middleYears) {
            QCOMPARE_NEAR(years[0].x, (Mm20 + W - Mm20 - RecordingSurface::widthOf("2027", 18)) / 2);
            QCOMPARE_NEAR(years[0].y, H / 2 + 360);
            QCOMPARE(years[0].fontName, QStringLiteral("Times New Roman"));
            QVERIFY(years[0].bold);
            QCOMPARE(years[0].colour, QColor(Qt::black));
        }
    }

    void originFromThePapersCorner()
    {
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface printer;
        printer.drawableOffset = 170;
        QVERIFY(renderer.drawPage(printer, a4(QDate(2027, 1, 1))));
        QCOMPARE(printer.scaleLeft, 170.0);
        QCOMPARE(printer.scaleTop, 170.0);
        // The preview's origin is its caller's, and it never ends a page.
        RecordingSurface preview(false);
        preview.drawableOffset = 170;
        preview.scaleLeft = 33;
        QVERIFY(renderer.drawPage(preview, a4(QDate(2027, 1, 1))));
        QCOMPARE(preview.scaleLeft, 33.0);
        QCOMPARE(preview.count(Kind::NewPage), 0);
    }

    void previewIsAReduction()
    {
        PrintFixture f;
        f.settings.saveWholeNumber(Keys::LineV, 1);
        f.settings.saveWholeNumber(Keys::YearLayout, 3);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface preview(false, W / 4, H / 4);
        PageParameters params = a4(QDate(2027, 1, 1), 1);
        params.surfaceWidth = W / 4;
        params.surfaceHeight = H / 4;
        QVERIFY(renderer.drawPage(preview, params));
        const double colW = (W - 2 * Mm20) / 2;
        const auto edges = gridEdges(preview);
        QCOMPARE(edges.size(), 2);
        QCOMPARE_NEAR(edges[1].first, (Mm20 + colW + 0.04 * colW) / 4);
        QCOMPARE(preview.fontSizeOf(QStringLiteral("January")), 4.5);
        // The year's size is floored after scaling.
        QCOMPARE(preview.fontSizeOf(QStringLiteral("2027")), 4.5);
        params.surfaceWidth = W / 100;
        params.surfaceHeight = H / 100;
        RecordingSurface tiny(false, W / 100, H / 100);
        renderer.drawPage(tiny, params);
        QCOMPARE(tiny.fontSizeOf(QStringLiteral("2027")), 0.5);
    }

    void yearPageFitsOnPreviewAsOnPaper_data()
    {
        QTest::addColumn<int>("previewWidth");
        // The page setup's preview at its design size, and a larger one.
        QTest::newRow("design size") << 223;
        QTest::newRow("maximised") << 560;
    }
    void yearPageFitsOnPreviewAsOnPaper()
    {
        QFETCH(int, previewWidth);
        // First-run fonts, memo line 1 in use: the year page's grids must shrink.
        PrintFixture f;
        f.cell(QDate(2027, 5, 3)).memo1 = QStringLiteral("憲法記念日");
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        const QString pdf = f.dir.filePath(QStringLiteral("year.pdf"));
        PdfSurface printer(pdf, QPageSize(QPageSize::A4));
        QVERIFY(renderer.drawPage(printer, a4(QDate(2027, 1, 1), 2)));
        QVERIFY(printer.endDoc());
        QVERIFY(f.messenger.errors.isEmpty());

        // The preview's fonts of a few pixels are rounded to its pixels; it
        // still decides as the paper does.
        QImage preview(previewWidth, qRound(previewWidth * H / W), QImage::Format_ARGB32_Premultiplied);
        preview.fill(Qt::white);
        {
            QPainterSurface surface(&preview);
            PageParameters params = a4(QDate(2027, 1, 1), 2);
            params.surfaceWidth = float(surface.width());
            params.surfaceHeight = float(surface.height());
            QVERIFY(renderer.drawPage(surface, params));
        }
        QVERIFY2(f.messenger.errors.isEmpty(), qPrintable(f.messenger.errors.value(0)));
    }

    void noRoomStopsThePage()
    {
        PrintFixture f;
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        PageParameters params = a4(QDate(2027, 1, 1), 1);
        params.pictureArea = 99;
        QVERIFY(!renderer.drawPage(surface, params));
        QCOMPARE(f.messenger.errors.size(), 1);
        QVERIFY(f.messenger.errors[0].startsWith(QStringLiteral("この設定では日付欄が作成できません。")));
        // The second grid is not begun and the page is not ended.
        QCOMPARE(titles(surface).size(), 1);
        QCOMPARE(surface.count(Kind::NewPage), 0);
    }

    void printerFailure_data()
    {
        QTest::addColumn<int>("failAfter");
        QTest::newRow("on the picture") << 1;
        QTest::newRow("inside the first grid") << 30;
        QTest::newRow("inside the second grid") << 80;
    }
    void printerFailure()
    {
        QFETCH(int, failAfter);
        PrintFixture f;
        f.model.month(0).pictureFile = writePicture(f.dir, QStringLiteral("jan.png"), 200, 100);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        RecordingSurface surface;
        surface.failAfter = failAfter;
        QVERIFY(!renderer.drawPage(surface, a4(QDate(2027, 1, 1), 1)));
        // The surface names the file and why; the message passes it on.
        QCOMPARE(f.messenger.errors, QStringList { QStringLiteral("プリンターエラー\n") + surface.errorString() });
        QCOMPARE(surface.count(Kind::NewPage), 0);
    }

    // At the first-run fonts, with both memo lines in every day and the
    // holidays circled, the old calendar keeps clear of every other text and
    // circle on the one- and two-month pages, at 5 pt or more; each item shows
    // on every day that has it or on none, and what is left out is noted.
    void koyomiClearOfNumbersAndMemos_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("one month") << 0 << false;
        QTest::newRow("two months") << 1 << false;
        QTest::newRow("one month, landscape") << 0 << true;
        QTest::newRow("two months, landscape") << 1 << true;
    }
    void koyomiClearOfNumbersAndMemos()
    {
        QFETCH(int, layout);
        QFETCH(bool, landscape);
        PrintFixture f;
        for (const SettingKey *key : { &Keys::Rokuyo, &Keys::Kyureki, &Keys::Sekki, &Keys::Zassetsu, &Keys::Moon })
            f.settings.saveBoolean(*key, true);
        for (QDate day(2026, 12, 1); day < QDate(2027, 4, 1); day = day.addDays(1))
            if (DayCell *cell = f.model.cellAt(day))
                *cell = DayCell { qint16(day.dayOfWeek() == 7 ? -1 : 0), QStringLiteral("建国記念の日"),
                    QStringLiteral("二行目") };
        RecordingSurface surface(true, landscape ? 16838 : 11906, landscape ? 11906 : 16838);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        KoyomiNotes notes;
        renderer.setKoyomiNotes(&notes);
        PageParameters params = a4(QDate(2027, 1, 1), qint16(layout));
        params.surfaceWidth = params.paperWidth = float(surface.width());
        params.surfaceHeight = params.paperHeight = float(surface.height());
        QVERIFY(renderer.drawPage(surface, params));

        const QStringList faults = KoyomiChecks::faults(surface, KoyomiLeastPoints);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(u'\n')));
        QList<QDate> days;
        for (int month = 0; month <= layout; ++month) {
            const QDate first = weekStartOnOrBefore(QDate(2027, 1 + month, 1), 0);
            for (int i = 0; i < 42; ++i)
                days << first.addDays(i);
        }
        const KoyomiCalendar koyomi;
        const QMap<KoyomiItem, QString> presence = KoyomiChecks::presence(surface, koyomi, days);
        QStringList dropped;
        for (int i = 0; i < KoyomiItemCount; ++i) {
            const auto item = static_cast<KoyomiItem>(i);
            if (presence[item] == u"none")
                dropped << koyomiItemName(item);
            else if (layout == 0)
                QCOMPARE(presence[item], QStringLiteral("all"));
        }
        // The solar terms show on the one-month page whatever else goes.
        if (layout == 0)
            QCOMPARE(presence[KoyomiItem::SolarTerm], QStringLiteral("all"));
        for (const QString &item : dropped)
            QVERIFY2(notes.lines().join(u'\n').contains(item), qPrintable(item));
    }

    // With every item on, measured in the paper's faces: a circled cell puts
    // its items in the plain cells' order from top to bottom wherever the
    // circle leaves room for that (March 2027 on A4 has it). Memos on every
    // third day, both lines; Sundays and the rule holidays circled.
    void koyomiCircledCellsKeepThePlainOrder_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("layout");
        QTest::newRow("one month, March") << QDate(2027, 3, 1) << 0;
        QTest::newRow("one month, May") << QDate(2027, 5, 1) << 0;
        QTest::newRow("one month, October") << QDate(2027, 10, 1) << 0;
    }
    void koyomiCircledCellsKeepThePlainOrder()
    {
        QFETCH(QDate, month);
        QFETCH(int, layout);
        PrintFixture f;
        for (const SettingKey *key : { &Keys::Rokuyo, &Keys::Kyureki, &Keys::Sekki, &Keys::Zassetsu, &Keys::Moon })
            f.settings.saveBoolean(*key, true);
        // The rule holidays of 2027 that Holiday.ini gives.
        const QStringList holidays { "01-01", "01-11", "02-11", "02-23", "03-21", "03-22", "04-29", "05-03", "05-04",
            "05-05", "07-19", "08-11", "09-20", "09-23", "10-11", "11-03", "11-23" };
        int index = 0;
        for (QDate day(2027, 1, 1); day.year() == 2027; day = day.addDays(1), ++index) {
            DayCell &cell = *f.model.cellAt(day);
            cell.flag = qint16(day.dayOfWeek() == 7 || holidays.contains(day.toString(u"MM-dd")) ? -1 : 0);
            if (index % 3 == 0)
                cell.memo1 = cell.memo2 = QStringLiteral("会議");
        }
        RecordingWithFaces surface(11906, 16838);
        PageRenderer renderer(f.settings, f.model, *f.holidays, f.messenger);
        QVERIFY(renderer.drawPage(surface, a4(month, qint16(layout))));
        QVERIFY2(KoyomiChecks::faults(surface, KoyomiLeastPoints).isEmpty(),
            qPrintable(KoyomiChecks::faults(surface, KoyomiLeastPoints).value(0)));

        // Each day's items by their tops, from its number's top: the cell is
        // the number's column and row.
        const KoyomiCalendar koyomi;
        QList<RecordingSurface::Operation> numbers;
        for (const auto &op : surface.of(RecordingSurface::Kind::Text))
            if (op.fontSize == 18 && op.text.toInt() > 0)
                numbers << op;
        QCOMPARE(numbers.size(), 42 * (layout + 1));
        const auto centreOf = [&](const RecordingSurface::Operation &number) {
            surface.setFontName(number.fontName);
            surface.setFontSize(number.fontSize);
            return number.x + surface.textWidth(number.text) / 2;
        };
        const double colW = centreOf(numbers[1]) - centreOf(numbers[0]);
        QMap<KoyomiItem, double> plainTops;
        QList<QMap<KoyomiItem, double>> circledTops;
        int circledWithTwo = 0;
        for (int n = 0; n < numbers.size(); ++n) {
            const QDate gridMonth = month.addMonths(n / 42);
            const QDate day = weekStartOnOrBefore(gridMonth, 0).addDays(n % 42);
            const double rowTop = numbers[n].y;
            const double rowH = numbers[(n / 42) * 42 + 7].y - numbers[(n / 42) * 42].y;
            const double centre = centreOf(numbers[n]);
            QMap<KoyomiItem, double> tops;
            for (int k = 0; k < KoyomiItemCount; ++k) {
                const auto item = static_cast<KoyomiItem>(k);
                const QString text = koyomiItemText(koyomi.dayOf(day), item);
                if (text.isEmpty())
                    continue;
                for (const auto &op : surface.texts(text))
                    if (KoyomiChecks::isKoyomi(op) && op.y >= rowTop && op.y < rowTop + rowH
                        && std::abs(op.x - centre) < colW / 2)
                        tops[item] = op.y - rowTop;
            }
            const DayCell *cell = f.model.cellAt(day);
            if (day.month() == gridMonth.month() && cell && cell->isHoliday()) {
                circledTops << tops;
                circledWithTwo += tops.size() >= 2;
            } else {
                plainTops.insert(tops);
            }
        }
        QVERIFY(circledWithTwo > 0);
        QVERIFY(plainTops.size() >= 2);
        const QStringList swapped = KoyomiChecks::swappedOrder(circledTops, plainTops);
        QVERIFY2(swapped.isEmpty(), qPrintable(swapped.join(u'\n')));
    }
};

QTEST_MAIN(TestPageRenderer)
#include "tst_pagerenderer.moc"
