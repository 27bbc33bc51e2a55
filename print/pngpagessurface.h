// SPDX-License-Identifier: MIT
#pragma once

#include "print/paintersurface.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>
#include <QThreadPool>

#include <QSemaphore>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class ReplacingFile;

// A print job into picture files: each page a PNG of the whole paper at the
// given dots per inch on white, page-01.png, page-02.png ... in one folder
// (made if missing). A page is drawn in horizontal bands, the drawing of the
// page played again for each band, and each band is encoded on another core
// into the page's new hidden file there while the next bands are drawn (a
// few bands at a time, so memory grows neither with the pages nor with the
// resolution); the files take the pages' names only when endDoc() has
// written all of them, and then all together: they replace the page files of
// an earlier job (links among them are replaced, never written through), and
// nothing else in the folder is touched. killDoc() or a failure at any step
// leaves every earlier page as it was.
//
// It implements every call of DrawingSurface itself rather than inheriting
// QPainterSurface's: the bands below the first see only what was recorded,
// so a call added to DrawingSurface does not compile here until it is
// recorded too (or shown to change nothing drawn). The painting is
// QPainterSurface's, on the band. tst_printtopng's bandsAreTheWholePagesPixels
// draws the page's calls across band edges and compares the files with the
// pages drawn whole.
class PngPagesSurface final : public DrawingSurface
{
public:
    static constexpr int DefaultDpi = 150;
    static constexpr int MaximumDpi = 600;

    PngPagesSurface(const QString &folder, const QPageSize &pageSize, QPageLayout::Orientation orientation, int dpi);
    // bandRows 0 picks the band height from the page's width.
    PngPagesSurface(
        const QString &folder, const QPageSize &pageSize, QPageLayout::Orientation orientation, int dpi, int bandRows);
    ~PngPagesSurface() override;

    static QString pageFileName(int page);

    bool isPrinter() const override { return true; }

    // Recorded with the drawing that follows them.
    void setFontName(const QString &name) override;
    void setFontSize(double points) override;
    void setFontBold(bool bold) override;
    void setFontItalic(bool italic) override;
    void setForeColor(const QColor &colour) override;
    void setCurrentX(double x) override;
    void setCurrentY(double y) override;
    void setScaleLeft(double twips) override;
    void setScaleTop(double twips) override;
    // Recorded, to be drawn again on every band.
    void print(const QString &text) override;
    void line(double x1, double y1, double x2, double y2, const QColor &colour) override;
    void fillRectangle(double left, double top, double width, double height, const QColor &colour) override;
    void drawRectangle(double left, double top, double width, double height, const QColor &colour) override;
    void circle(double centreX, double centreY, double radius, const QColor &colour, double startAngle,
        double endAngle) override;
    void fillSector(double centreX, double centreY, double radius, const QColor &colour, double startAngle,
        double spanAngle) override;
    void paintPicture(const QImage &picture, double left, double top, double width, double height) override;
    void cls() override;

    // Questions, which draw nothing.
    QString fontName() const override { return m_painter.fontName(); }
    double fontSize() const override { return m_painter.fontSize(); }
    double currentX() const override { return m_painter.currentX(); }
    double currentY() const override { return m_painter.currentY(); }
    double textWidth(const QString &text) override { return m_painter.textWidth(text); }
    double textHeight(const QString &text) override { return m_painter.textHeight(text); }
    QSize picturePixelsFor(double width, double height) const override
    {
        return m_painter.picturePixelsFor(width, height);
    }
    double drawableLeft() const override { return m_painter.drawableLeft(); }
    double drawableTop() const override { return m_painter.drawableTop(); }
    double width() const override { return m_paperTwips.width(); }
    double height() const override { return m_paperTwips.height(); }
    QString port() const override { return m_painter.port(); }
    QString deviceName() const override { return m_painter.deviceName(); }
    bool failed() const override { return m_painter.failed(); }
    QString errorString() const override { return m_painter.errorString(); }

    // The job: a page ends when the next one is first drawn on, or at endDoc().
    bool newPage() override { return m_painter.newPage(); }
    bool endDoc() override;
    void killDoc() override;

    int bandRows() const { return m_band.height(); }

    QString folder() const { return m_folder; }
    // The files endDoc() wrote, in page order.
    QStringList writtenFiles() const { return m_written; }

private:
    struct Encoded
    {
        bool ok = true;
        QString reason;
    };
    // What the drawing calls set, so that each one is played again as it was.
    struct State
    {
        QString fontName;
        double fontSize = 10;
        bool bold = false;
        bool italic = false;
        QColor foreColour = Qt::black;
        double x = 0;
        double y = 0;
        double scaleLeft = 0;
        double scaleTop = 0;
    };
    class PageEncoder;
    // The painter on the band; a sheet it starts is this surface's next page.
    class BandPainter final : public QPainterSurface
    {
    public:
        explicit BandPainter(PngPagesSurface &pages) : m_pages(pages) { }
        using QPainterSurface::begin;
        using QPainterSurface::painter;
        using QPainterSurface::reportFailure;

    protected:
        bool startNextSheet() override { return m_pages.startNextSheet(); }

    private:
        PngPagesSurface &m_pages;
    };

    bool startNextSheet();

    void record(std::function<void()> draw);
    void applyState(const State &state);
    bool keepPage();
    void keepWhole(double top, double bottom);
    // Where the band from `top` ends: no farther than the band's rows, and
    // around no drawing that keepWhole() keeps whole, where it can.
    int bandEnd(int top) const;
    bool sendBand(PageEncoder &encoder, int rows);
    // Waits until no more than `pending` pages are being encoded; false
    // (reported) when one of those it waited for failed.
    bool waitForEncodings(size_t pending);
    bool putPagesInPlace();
    void dropPages();

    QString m_folder;
    QSizeF m_paperTwips;
    // The band being drawn: the page's full width, a few rows of it.
    QImage m_band;
    BandPainter m_painter { *this };
    QSize m_pagePixels;
    int m_dotsPerMetre = 0;
    State m_state;
    std::vector<std::pair<State, std::function<void()>>> m_drawing;
    bool m_replaying = false;
    int m_blankPagesAfter = 0;
    double m_devicePerTwip = 0;
    // Rows of the page (first, last) each slanted drawing covers.
    std::vector<std::pair<int, int>> m_wholeRows;
    QSemaphore m_rowsFree;
    int m_rowsInFlight = 0;
    std::vector<std::shared_ptr<PageEncoder>> m_encoders;
    std::vector<std::unique_ptr<ReplacingFile>> m_pages;
    // One per page of m_pages; those before m_checked have been waited for.
    std::vector<std::future<Encoded>> m_encodings;
    size_t m_checked = 0;
    size_t m_inFlight = 1;
    QThreadPool m_pool;
    QStringList m_written;
    bool m_finished = false;
};
