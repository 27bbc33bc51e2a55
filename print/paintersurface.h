// SPDX-License-Identifier: MIT
#pragma once

#include "print/drawingsurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <QVarLengthArray>

#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

// A DrawingSurface over QPainter on any paint device: a QImage for the
// preview, a QPdfWriter, a QPrinter. Twips are scaled by the device's
// resolution; fonts are given in points, so they keep their size on paper.
// A paged device (QPdfWriter, QPrinter) makes it a printer-side surface.
class QPainterSurface : public DrawingSurface
{
public:
    // Begins painting on the device at once; failed() tells whether it could.
    explicit QPainterSurface(QPaintDevice *device);
    ~QPainterSurface() override;

    bool isPrinter() const override;

    void setFontName(const QString &name) override;
    void setFontSize(double points) override;
    void setFontBold(bool bold) override;
    void setFontItalic(bool italic) override;
    QString fontName() const override { return m_font.name; }
    double fontSize() const override { return m_font.size; }
    void setForeColor(const QColor &colour) override { m_foreColour = colour; }

    void setCurrentX(double x) override { m_currentX = x; }
    void setCurrentY(double y) override { m_currentY = y; }
    double currentX() const override { return m_currentX; }
    double currentY() const override { return m_currentY; }
    void print(const QString &text) override;
    double textWidth(const QString &text) override;
    double textHeight(const QString &text) override;

    void line(double x1, double y1, double x2, double y2, const QColor &colour) override;
    void fillRectangle(double left, double top, double width, double height, const QColor &colour) override;
    void drawRectangle(double left, double top, double width, double height, const QColor &colour) override;
    void circle(double centreX, double centreY, double radius, const QColor &colour, double startAngle,
        double endAngle) override;
    void fillSector(double centreX, double centreY, double radius, const QColor &colour, double startAngle,
        double spanAngle) override;
    void paintPicture(const QImage &picture, double left, double top, double width, double height) override;
    QSize picturePixelsFor(double width, double height) const override;

    void setScaleLeft(double twips) override { m_scaleLeft = twips; }
    void setScaleTop(double twips) override { m_scaleTop = twips; }
    double drawableLeft() const override;
    double drawableTop() const override;

    double width() const override;
    double height() const override;
    QString port() const override { return m_port; }
    QString deviceName() const override { return m_deviceName; }
    bool newPage() override;
    bool endDoc() override;
    void killDoc() override;
    bool failed() const override { return m_failed; }
    QString errorString() const override { return m_errorString; }

    void cls() override;

    void setPort(const QString &port) { m_port = port; }
    void setDeviceName(const QString &name) { m_deviceName = name; }

    // Painter calls so far (for the benchmarks and tests of the page loop).
    int pagesStarted() const { return m_pagesStarted; }
    // Text widths kept for measuring again, over all fonts (for the tests).
    qsizetype keptWidths() const;

protected:
    // For devices that must be set up before painting begins (see PdfSurface).
    QPainterSurface();
    bool begin(QPaintDevice *device);
    // Ends painting; true when the device took everything.
    bool endPainting();
    void reportFailure(const QString &reason);
    QPaintDevice *device() const { return m_device; }
    QPainter &painter() { return m_painter; }
    // Starts the sheet after a page that newPage() ended, when the first
    // thing is drawn on it; false when the device refuses it.
    virtual bool startNextSheet();

private:
    struct FontKey
    {
        QString name;
        double size = 10;
        bool bold = false;
        bool italic = false;
        bool operator==(const FontKey &other) const = default;
    };
    friend size_t qHash(const FontKey &key, size_t seed);
    // An installed family of a font's list alone, with nothing to merge: a
    // bold or italic style the face lacks is made up as the merged font makes
    // it up, and text it covers is drawn without fontconfig's fallback search.
    struct Face
    {
        QFont font;
        std::optional<QFontMetricsF> metrics;
        // The face as resolved for the device, for asking what it covers.
        std::optional<QRawFont> raw;
    };
    struct FontEntry
    {
        // The family list with its fallbacks, for text none of its faces covers.
        QFont merged;
        std::optional<QFontMetricsF> mergedMetrics;
        QStringList families;
        // The families' faces, the first made at once, the others when a line
        // needs them; never more than the families, so never moved.
        std::vector<Face> faces;
        bool hasSingle = false;
        // Widths of short texts measured so far in this job: day numbers and
        // weekday names come back on every page.
        QHash<QString, double> widths;
    };
    // A piece of a line that one face draws.
    struct Run
    {
        qsizetype start = 0;
        qsizetype length = 0;
        Face *face = nullptr;
    };
    using Runs = QVarLengthArray<Run, 4>;

    FontEntry &currentFont();
    QFontMetricsF metricsOf(const QFont &font) const;
    const QFontMetricsF &lineMetrics(FontEntry &entry);
    const QFontMetricsF &mergedMetrics(FontEntry &entry);
    void setPainterFont(const QFont &font);
    Face &faceAt(FontEntry &entry, qsizetype index);
    // The line in runs of the first of the font's faces that covers each
    // character, as the merged font would pick them; false when the merged
    // font must draw the line itself (a character no face covers, or text
    // whose pieces could shape or order differently apart).
    bool splitIntoRuns(FontEntry &entry, QStringView line, Runs &runs);
    void openPendingPage();
    QPointF toDevice(double x, double y) const;
    double toDeviceLength(double twips) const { return twips * m_devicePerTwip; }
    // The square on the device that a circle of the page is drawn in.
    QRectF circleBox(double centreX, double centreY, double radius) const;
    QPen linePen(const QColor &colour) const;

    QPaintDevice *m_device = nullptr;
    QPainter m_painter;
    double m_devicePerTwip = 1.0 / 15;
    double m_dpi = 96;
    FontKey m_font;
    FontEntry *m_currentEntry = nullptr;
    QHash<FontKey, std::shared_ptr<FontEntry>> m_fonts;
    const QFont *m_painterFont = nullptr;
    QColor m_foreColour = Qt::black;
    double m_currentX = 0;
    double m_currentY = 0;
    double m_scaleLeft = 0;
    double m_scaleTop = 0;
    int m_pendingPages = 0;
    int m_pagesStarted = 0;
    bool m_failed = false;
    QString m_errorString;
    QString m_port;
    QString m_deviceName;
};
