// SPDX-License-Identifier: MIT
#include "print/paintersurface.h"

#include "core/fontmapping.h"

#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double TwipsPerInch = 1440;
// A line "one unit wide" is a pixel of a 300 dpi printer: a finer device
// would make the grid lines vanish on paper.
constexpr double LineWidthInches = 1.0 / 300;
// Pictures need no more detail than this on paper, however fine the device.
constexpr double PictureDpi = 200;
// The widths kept per font are of the short texts that come back on every
// page (day numbers, weekday names, memo lines); a long month memo is
// measured afresh, and the number kept stays bounded whatever the calendar holds.
constexpr qsizetype MaxKeptWidthLength = 64;
constexpr qsizetype MaxKeptWidths = 4096;
} // namespace

size_t qHash(const QPainterSurface::FontKey &key, size_t seed)
{
    return qHashMulti(seed, key.name, key.size, key.bold, key.italic);
}

QPainterSurface::QPainterSurface() = default;

QPainterSurface::QPainterSurface(QPaintDevice *device)
{
    begin(device);
}

QPainterSurface::~QPainterSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool QPainterSurface::begin(QPaintDevice *device)
{
    m_device = device;
    if (!device || !m_painter.begin(device)) {
        reportFailure(QStringLiteral("描画を開始できません。"));
        return false;
    }
    m_dpi = device->logicalDpiX();
    m_devicePerTwip = m_dpi / TwipsPerInch;
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_pagesStarted = 1;
    return true;
}

bool QPainterSurface::endPainting()
{
    if (!m_painter.isActive())
        return !m_failed;
    if (!m_painter.end())
        reportFailure(QStringLiteral("印刷を終了できません。"));
    return !m_failed;
}

void QPainterSurface::reportFailure(const QString &reason)
{
    if (!m_failed)
        m_errorString = reason;
    m_failed = true;
}

bool QPainterSurface::isPrinter() const
{
    return m_device && m_device->devType() != QInternal::Image && m_device->devType() != QInternal::Pixmap
        && m_device->devType() != QInternal::Widget;
}

void QPainterSurface::setFontName(const QString &name)
{
    m_font.name = name;
    m_currentEntry = nullptr;
}

void QPainterSurface::setFontSize(double points)
{
    m_font.size = points;
    m_currentEntry = nullptr;
}

void QPainterSurface::setFontBold(bool bold)
{
    m_font.bold = bold;
    m_currentEntry = nullptr;
}

void QPainterSurface::setFontItalic(bool italic)
{
    m_font.italic = italic;
    m_currentEntry = nullptr;
}

QPainterSurface::FontEntry &QPainterSurface::currentFont()
{
    if (m_currentEntry)
        return *m_currentEntry;
    // Fonts are resolved once per job, not per page or per text: resolving
    // a family list is the costly part of drawing text.
    auto found = m_fonts.find(m_font);
    if (found == m_fonts.end()) {
        auto entry = std::make_shared<FontEntry>();
        entry->merged = fontFor(m_font.name, std::max(m_font.size, 0.01), m_font.bold, m_font.italic);
        entry->families = entry->merged.families();
        entry->faces.reserve(entry->families.size());
        faceAt(*entry, 0);
        entry->hasSingle = isInstalledFamily(entry->families.value(0));
        found = m_fonts.insert(m_font, entry);
    }
    m_currentEntry = found.value().get();
    return *m_currentEntry;
}

QPainterSurface::Face &QPainterSurface::faceAt(FontEntry &entry, qsizetype index)
{
    while (qsizetype(entry.faces.size()) <= index) {
        Face face;
        face.font = entry.merged;
        face.font.setFamilies({ entry.families.value(qsizetype(entry.faces.size())) });
        face.metrics.emplace(metricsOf(face.font));
        entry.faces.push_back(std::move(face));
    }
    return entry.faces[size_t(index)];
}

const QFontMetricsF &QPainterSurface::lineMetrics(FontEntry &entry)
{
    // The metrics of the font that draws most text, so that measuring a line
    // loads no face that drawing it does not.
    if (entry.hasSingle)
        return *entry.faces.front().metrics;
    return mergedMetrics(entry);
}

const QFontMetricsF &QPainterSurface::mergedMetrics(FontEntry &entry)
{
    if (!entry.mergedMetrics)
        entry.mergedMetrics.emplace(metricsOf(entry.merged));
    return *entry.mergedMetrics;
}

QFontMetricsF QPainterSurface::metricsOf(const QFont &font) const
{
    return m_device ? QFontMetricsF(font, m_device) : QFontMetricsF(font);
}

namespace {
// Left-to-right text of scripts that shape alike in pieces as in one: what
// the calendar writes (Latin, kana, kanji, digits, punctuation, symbols).
// Marks, controls, format characters and right-to-left text stay whole.
bool drawsAlikeApart(char16_t c)
{
    const QChar ch(c);
    switch (ch.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (ch.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        break;
    default:
        return false;
    }
    switch (ch.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}
} // namespace

// The runs exist only to spare fontconfig's fallback search: drawn one after
// the other and measured, they must stay equal, pixel for pixel and in width,
// to the merged font drawing the whole line. tst_pdfsurface's
// textLooksAsInTheFontOfItsStoredName pins that, with faces in turn, bold,
// italic and right-to-left text beside kanji.
bool QPainterSurface::splitIntoRuns(FontEntry &entry, QStringView line, Runs &runs)
{
    runs.clear();
    if (!entry.hasSingle)
        return false;
    const auto covers = [this](Face &face, char32_t code) {
        if (!face.raw)
            face.raw.emplace(QRawFont::fromFont(m_device ? QFont(face.font, m_device) : face.font));
        return face.raw->supportsCharacter(code);
    };
    bool alikeApart = true;
    for (qsizetype i = 0; i < line.size();) {
        char32_t code = line[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(char16_t(code), line[i + 1].unicode());
            width = 2;
        }
        alikeApart = alikeApart && width == 1 && drawsAlikeApart(char16_t(code));
        qsizetype index = 0;
        if (!covers(faceAt(entry, 0), code)) {
            // The merged font's own order: the first face of the list that has it.
            if (!alikeApart)
                return false;
            index = 1;
            while (index < entry.families.size() && !covers(faceAt(entry, index), code))
                ++index;
            if (index == entry.families.size())
                return false;
        }
        Face *face = &entry.faces[size_t(index)];
        if (!runs.isEmpty() && runs.back().face == face)
            runs.back().length += width;
        else
            runs.append({ i, width, face });
        i += width;
    }
    // Text the first face covers whole is drawn in it whatever it holds.
    return alikeApart || (runs.size() <= 1 && (runs.isEmpty() || runs.front().face == &entry.faces.front()));
}

void QPainterSurface::openPendingPage()
{
    // A page ended by newPage() is started only once something is drawn on it.
    while (m_pendingPages > 0 && !m_failed) {
        --m_pendingPages;
        if (!startNextSheet())
            reportFailure(QStringLiteral("新しいページを開始できません。"));
        else
            ++m_pagesStarted;
    }
}

bool QPainterSurface::startNextSheet()
{
    auto *paged = dynamic_cast<QPagedPaintDevice *>(m_device);
    return !paged || paged->newPage();
}

QPointF QPainterSurface::toDevice(double x, double y) const
{
    return QPointF((x - m_scaleLeft) * m_devicePerTwip, (y - m_scaleTop) * m_devicePerTwip);
}

QPen QPainterSurface::linePen(const QColor &colour) const
{
    QPen pen(colour);
    pen.setWidthF(std::max(1.0, LineWidthInches * m_dpi));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void QPainterSurface::print(const QString &text)
{
    // Blank text leaves no mark; drawing it would only embed its font in a PDF.
    if (!m_painter.isActive() || text.trimmed().isEmpty())
        return;
    openPendingPage();
    FontEntry &entry = currentFont();
    m_painter.setPen(m_foreColour);
    const QPointF corner = toDevice(m_currentX, m_currentY);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Both fonts of an entry have the metrics of its first face.
    const QFontMetricsF &lineSpacing = lineMetrics(entry);
    double y = corner.y() + lineSpacing.ascent();
    for (const QString &line : lines) {
        Runs runs;
        if (splitIntoRuns(entry, line, runs)) {
            // Each piece where the merged font would put it: after the ones before.
            double x = corner.x();
            for (const Run &run : runs) {
                const QString piece = line.sliced(run.start, run.length);
                setPainterFont(run.face->font);
                m_painter.drawText(QPointF(x, y), piece);
                if (runs.size() > 1)
                    x += run.face->metrics->horizontalAdvance(piece);
            }
        } else {
            setPainterFont(entry.merged);
            m_painter.drawText(QPointF(corner.x(), y), line);
        }
        y += lineSpacing.height();
    }
}

void QPainterSurface::setPainterFont(const QFont &font)
{
    if (m_painterFont != &font) {
        m_painter.setFont(font);
        m_painterFont = &font;
    }
}

double QPainterSurface::textWidth(const QString &text)
{
    FontEntry &entry = currentFont();
    const bool kept = text.size() <= MaxKeptWidthLength;
    if (kept)
        if (const auto known = entry.widths.constFind(text); known != entry.widths.cend())
            return known.value();
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        Runs runs;
        double lineWidth = 0;
        if (splitIntoRuns(entry, line, runs)) {
            for (const Run &run : runs)
                lineWidth += run.face->metrics->horizontalAdvance(line.sliced(run.start, run.length));
        } else {
            lineWidth = mergedMetrics(entry).horizontalAdvance(line);
        }
        widest = std::max(widest, lineWidth);
    }
    const double width = widest / m_devicePerTwip;
    if (kept) {
        if (entry.widths.size() >= MaxKeptWidths)
            entry.widths.clear();
        entry.widths.insert(text, width);
    }
    return width;
}

qsizetype QPainterSurface::keptWidths() const
{
    qsizetype kept = 0;
    for (const auto &entry : m_fonts)
        kept += entry->widths.size();
    return kept;
}

double QPainterSurface::textHeight(const QString &text)
{
    return lineMetrics(currentFont()).height() * (text.count(QLatin1Char('\n')) + 1) / m_devicePerTwip;
}

void QPainterSurface::line(double x1, double y1, double x2, double y2, const QColor &colour)
{
    if (!m_painter.isActive())
        return;
    openPendingPage();
    m_painter.setPen(linePen(colour));
    m_painter.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

void QPainterSurface::fillRectangle(double left, double top, double width, double height, const QColor &colour)
{
    if (!m_painter.isActive())
        return;
    openPendingPage();
    m_painter.fillRect(QRectF(toDevice(left, top), QSizeF(toDeviceLength(width), toDeviceLength(height))), colour);
}

void QPainterSurface::drawRectangle(double left, double top, double width, double height, const QColor &colour)
{
    if (!m_painter.isActive())
        return;
    openPendingPage();
    m_painter.setPen(linePen(colour));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(toDevice(left, top), QSizeF(toDeviceLength(width), toDeviceLength(height))));
}

// QPainter counts angles counter-clockwise on the device in 1/16 degree.
constexpr double sixteenthsPerRadian = 16 * 180 / std::numbers::pi;

QRectF QPainterSurface::circleBox(double centreX, double centreY, double radius) const
{
    const QPointF centre = toDevice(centreX, centreY);
    const double r = toDeviceLength(radius);
    return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
}

void QPainterSurface::circle(
    double centreX, double centreY, double radius, const QColor &colour, double startAngle, double endAngle)
{
    if (!m_painter.isActive() || radius <= 0)
        return;
    openPendingPage();
    const QRectF box = circleBox(centreX, centreY, radius);
    double span = endAngle - startAngle;
    if (span < 0)
        span += 2 * std::numbers::pi;
    m_painter.setPen(linePen(colour));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawArc(box, static_cast<int>(std::lround(startAngle * sixteenthsPerRadian)),
        static_cast<int>(std::lround(span * sixteenthsPerRadian)));
}

void QPainterSurface::fillSector(
    double centreX, double centreY, double radius, const QColor &colour, double startAngle, double spanAngle)
{
    if (!m_painter.isActive() || radius <= 0)
        return;
    openPendingPage();
    const QRectF box = circleBox(centreX, centreY, radius);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(colour);
    m_painter.drawPie(box, static_cast<int>(std::lround(startAngle * sixteenthsPerRadian)),
        static_cast<int>(std::lround(spanAngle * sixteenthsPerRadian)));
    m_painter.setBrush(Qt::NoBrush);
}

void QPainterSurface::paintPicture(const QImage &picture, double left, double top, double width, double height)
{
    if (!m_painter.isActive() || picture.isNull())
        return;
    openPendingPage();
    m_painter.drawImage(QRectF(toDevice(left, top), QSizeF(toDeviceLength(width), toDeviceLength(height))), picture);
}

QSize QPainterSurface::picturePixelsFor(double width, double height) const
{
    const double dpi = std::min(m_dpi * (m_device ? m_device->devicePixelRatioF() : 1.0), PictureDpi);
    const auto pixels
        = [dpi](double twips) { return std::max(1, static_cast<int>(std::ceil(twips * dpi / TwipsPerInch))); };
    return QSize(pixels(width), pixels(height));
}

double QPainterSurface::drawableLeft() const
{
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(m_device))
        return paged->pageLayout().paintRect(QPageLayout::Point).left() * 20;
    return 0;
}

double QPainterSurface::drawableTop() const
{
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(m_device))
        return paged->pageLayout().paintRect(QPageLayout::Point).top() * 20;
    return 0;
}

double QPainterSurface::width() const
{
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(m_device))
        return paged->pageLayout().fullRect(QPageLayout::Point).width() * 20;
    if (!m_device)
        return 0;
    return m_device->width() / m_device->devicePixelRatioF() / m_devicePerTwip;
}

double QPainterSurface::height() const
{
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(m_device))
        return paged->pageLayout().fullRect(QPageLayout::Point).height() * 20;
    if (!m_device)
        return 0;
    return m_device->height() / m_device->devicePixelRatioF() / m_devicePerTwip;
}

bool QPainterSurface::newPage()
{
    if (m_failed)
        return false;
    ++m_pendingPages;
    return true;
}

bool QPainterSurface::endDoc()
{
    m_pendingPages = 0;
    return endPainting();
}

void QPainterSurface::killDoc()
{
    m_pendingPages = 0;
    if (m_painter.isActive())
        m_painter.end();
}

void QPainterSurface::cls()
{
    if (!m_painter.isActive())
        return;
    if (m_device && m_device->devType() == QInternal::Image) {
        m_painter.save();
        m_painter.setCompositionMode(QPainter::CompositionMode_Source);
        m_painter.fillRect(QRectF(0, 0, m_device->width(), m_device->height()), Qt::transparent);
        m_painter.restore();
    }
}
