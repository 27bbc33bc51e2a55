// SPDX-License-Identifier: MIT
#include "print/pngpagessurface.h"

#include "core/calendarmodel.h"
#include "core/outputfile.h"
#include "core/replacingfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <deque>
#include <mutex>
#include <type_traits>

static_assert(!std::is_abstract_v<PngPagesSurface>,
    "every call of DrawingSurface is implemented here, and those that draw are recorded for the other bands");

namespace {
constexpr double MetresPerInch = 0.0254;
// A band is at most this large; the bands that wait for their encoder or
// are encoded take at most InFlightBytes, less above 300 dpi, where the
// drawing itself takes more (measured: 99 MB at 600 dpi with the full amount,
// 73 MB with one band in flight).
constexpr qsizetype BandBytes = 12 * 1024 * 1024;
constexpr qsizetype InFlightBytes = 32 * 1024 * 1024;
constexpr double TwipsPerInch = 1440;
// Rows kept around a slanted line or an arc, beyond its own (the pen's width
// and its smoothing).
constexpr int SlantMargin = 4;

struct Sink
{
    ReplacingFile *target = nullptr;
    bool ok = true;
    QString reason;
};

// libpng reports its errors by a long jump back into the call that failed:
// each of these holds nothing that a jump would skip the destruction of.
[[noreturn]] void onPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) { }

void writeToSink(png_structp png, png_bytep data, size_t length)
{
    auto *sink = static_cast<Sink *>(png_get_io_ptr(png));
    if (sink->ok && sink->target->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length)) {
        sink->ok = false;
        sink->reason = sink->target->errorString();
    }
}

void flushNothing(png_structp) { }

bool startPng(png_structp png, png_infop info, int width, int height, int dotsPerMetre)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, png_uint_32(dotsPerMetre), png_uint_32(dotsPerMetre), PNG_RESOLUTION_METER);
    // zlib's fastest level: a third less time per page than its default, for
    // files a third larger that are still small for a page of mostly paper.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // The sheet's pixels are 32-bit words 0xffRRGGBB.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    return true;
}

bool writeRows(png_structp png, const uchar *first, qsizetype bytesPerLine, int rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int row = 0; row < rows; ++row)
        png_write_row(png, first + row * bytesPerLine);
    return true;
}

bool endPng(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

// Why the pages cannot go into that folder (made with its parents if need
// be), or a null string when they can.
QString folderProblem(const QString &folder)
{
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        return QStringLiteral("フォルダーではありません。");
    if (!QDir().mkpath(folder))
        return QStringLiteral("フォルダーを作れません。");
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("フォルダーではありません。");
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("書き込む権限がありません。");
    return {};
}
} // namespace

// One page's file, written band by band on a core of the pool as the bands
// come; each band written gives its room back to the bands still to draw.
class PngPagesSurface::PageEncoder
{
public:
    PageEncoder(ReplacingFile *target, QSize pixels, int dotsPerMetre, QSemaphore *rowsFree)
        : m_target(target), m_pixels(pixels), m_dotsPerMetre(dotsPerMetre), m_rowsFree(rowsFree)
    {
    }

    // The band holds its rows of the page; `room` rows of the budget are
    // given back once it is written.
    void push(QImage band, int room)
    {
        const std::lock_guard lock(m_mutex);
        m_bands.push_back({ std::move(band), room });
        m_changed.notify_one();
    }

    void close(bool abandon = false)
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_abandoned = m_abandoned || abandon;
        m_changed.notify_one();
    }

    Encoded run()
    {
        Sink sink { m_target };
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        bool ok = info != nullptr;
        if (ok) {
            png_set_write_fn(png, &sink, writeToSink, flushNothing);
            ok = startPng(png, info, m_pixels.width(), m_pixels.height(), m_dotsPerMetre);
        }
        int rows = 0;
        // Every band is taken, even after a failure, so that none is left
        // holding room that the drawing waits for.
        for (;;) {
            QImage band;
            int room = 0;
            bool abandoned = false;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_closed || !m_bands.empty(); });
                abandoned = m_abandoned;
                if (m_bands.empty())
                    break;
                band = std::move(m_bands.front().first);
                room = m_bands.front().second;
                m_bands.pop_front();
            }
            const int count = std::min(band.height(), m_pixels.height() - rows);
            if (ok && sink.ok && !abandoned && count > 0)
                ok = writeRows(png, band.constBits(), band.bytesPerLine(), count);
            rows += std::max(count, 0);
            band = QImage();
            m_rowsFree->release(room);
        }
        ok = ok && sink.ok && rows == m_pixels.height() && endPng(png, info) && sink.ok;
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        if (!sink.ok)
            return Encoded { false, sink.reason };
        if (!ok)
            return Encoded { false, QStringLiteral("PNG に変換できません。") };
        if (!m_target->finish())
            return Encoded { false, m_target->errorString() };
        return Encoded {};
    }

private:
    ReplacingFile *m_target;
    QSize m_pixels;
    int m_dotsPerMetre;
    QSemaphore *m_rowsFree;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<QImage, int>> m_bands;
    bool m_closed = false;
    bool m_abandoned = false;
};

PngPagesSurface::PngPagesSurface(
    const QString &folder, const QPageSize &pageSize, QPageLayout::Orientation orientation, int dpi)
    : PngPagesSurface(folder, pageSize, orientation, dpi, 0)
{
}

PngPagesSurface::PngPagesSurface(
    const QString &folder, const QPageSize &pageSize, QPageLayout::Orientation orientation, int dpi, int bandRows)
    : m_folder(folder)
{
    m_painter.setPort(folder);
    m_painter.setDeviceName(QStringLiteral("PNG"));
    const QPageLayout layout(pageSize, orientation, QMarginsF(0, 0, 0, 0));
    m_paperTwips = layout.fullRect(QPageLayout::Point).size() * 20;
    if (const QString problem = folderProblem(folder); !problem.isNull()) {
        m_painter.reportFailure(
            QStringLiteral("%1 に書き込めません。%2").arg(QDir::toNativeSeparators(folder), problem));
        return;
    }
    m_pagePixels = layout.fullRectPixels(dpi).size();
    const qsizetype rowBytes = qsizetype(m_pagePixels.width()) * 4;
    if (bandRows <= 0) {
        // Bands of about equal height, none larger than BandBytes.
        const qsizetype mostRows = std::max<qsizetype>(1, BandBytes / std::max<qsizetype>(rowBytes, 1));
        const qsizetype bands = (m_pagePixels.height() + mostRows - 1) / mostRows;
        bandRows = int((m_pagePixels.height() + bands - 1) / std::max<qsizetype>(bands, 1));
    }
    m_band = QImage(
        m_pagePixels.width(), std::clamp(bandRows, 1, std::max(m_pagePixels.height(), 1)), QImage::Format_RGB32);
    if (m_band.isNull()) {
        m_painter.reportFailure(QStringLiteral("%1 dpi のページを描くメモリーがありません。").arg(dpi));
        return;
    }
    m_dotsPerMetre = qRound(dpi / MetresPerInch);
    m_band.setDotsPerMeterX(m_dotsPerMetre);
    m_band.setDotsPerMeterY(m_dotsPerMetre);
    m_band.fill(Qt::white);
    const double finer = std::max(1.0, dpi / 300.0);
    const auto inFlightBytes = qsizetype(double(InFlightBytes) / (finer * finer));
    m_rowsInFlight = int(std::clamp<qsizetype>(inFlightBytes / rowBytes, m_band.height(), INT_MAX));
    m_rowsFree.release(m_rowsInFlight);
    const qsizetype bandsInFlight = m_rowsInFlight / m_band.height();
    m_inFlight = size_t(std::clamp<qsizetype>(bandsInFlight, 1, std::max(QThread::idealThreadCount(), 1)));
    m_devicePerTwip = dpi / TwipsPerInch;
    m_pool.setMaxThreadCount(int(m_inFlight));
    m_painter.begin(&m_band);
}

PngPagesSurface::~PngPagesSurface()
{
    if (!m_finished)
        killDoc();
}

QString PngPagesSurface::pageFileName(int page)
{
    return QStringLiteral("page-%1.png").arg(page, 2, 10, QLatin1Char('0'));
}

void PngPagesSurface::applyState(const State &state)
{
    m_painter.setFontName(state.fontName);
    m_painter.setFontSize(state.fontSize);
    m_painter.setFontBold(state.bold);
    m_painter.setFontItalic(state.italic);
    m_painter.setForeColor(state.foreColour);
    m_painter.setCurrentX(state.x);
    m_painter.setCurrentY(state.y);
    m_painter.setScaleLeft(state.scaleLeft);
    m_painter.setScaleTop(state.scaleTop);
}

void PngPagesSurface::record(std::function<void()> draw)
{
    m_drawing.emplace_back(m_state, std::move(draw));
}

// Each call is drawn at once on the first band and kept, to be played again
// with the settings it was made with on the page's other bands.
void PngPagesSurface::setFontName(const QString &name)
{
    m_state.fontName = name;
    m_painter.setFontName(name);
}

void PngPagesSurface::setFontSize(double points)
{
    m_state.fontSize = points;
    m_painter.setFontSize(points);
}

void PngPagesSurface::setFontBold(bool bold)
{
    m_state.bold = bold;
    m_painter.setFontBold(bold);
}

void PngPagesSurface::setFontItalic(bool italic)
{
    m_state.italic = italic;
    m_painter.setFontItalic(italic);
}

void PngPagesSurface::setForeColor(const QColor &colour)
{
    m_state.foreColour = colour;
    m_painter.setForeColor(colour);
}

void PngPagesSurface::setCurrentX(double x)
{
    m_state.x = x;
    m_painter.setCurrentX(x);
}

void PngPagesSurface::setCurrentY(double y)
{
    m_state.y = y;
    m_painter.setCurrentY(y);
}

void PngPagesSurface::setScaleLeft(double twips)
{
    m_state.scaleLeft = twips;
    m_painter.setScaleLeft(twips);
}

void PngPagesSurface::setScaleTop(double twips)
{
    m_state.scaleTop = twips;
    m_painter.setScaleTop(twips);
}

void PngPagesSurface::print(const QString &text)
{
    m_painter.print(text);
    record([this, text] { m_painter.print(text); });
}

void PngPagesSurface::line(double x1, double y1, double x2, double y2, const QColor &colour)
{
    m_painter.line(x1, y1, x2, y2, colour);
    if (x1 != x2 && y1 != y2)
        keepWhole(std::min(y1, y2), std::max(y1, y2));
    record([=, this] { m_painter.line(x1, y1, x2, y2, colour); });
}

void PngPagesSurface::fillRectangle(double left, double top, double width, double height, const QColor &colour)
{
    m_painter.fillRectangle(left, top, width, height, colour);
    record([=, this] { m_painter.fillRectangle(left, top, width, height, colour); });
}

void PngPagesSurface::drawRectangle(double left, double top, double width, double height, const QColor &colour)
{
    m_painter.drawRectangle(left, top, width, height, colour);
    record([=, this] { m_painter.drawRectangle(left, top, width, height, colour); });
}

void PngPagesSurface::circle(
    double centreX, double centreY, double radius, const QColor &colour, double startAngle, double endAngle)
{
    m_painter.circle(centreX, centreY, radius, colour, startAngle, endAngle);
    if (radius > 0)
        keepWhole(centreY - radius, centreY + radius);
    record([=, this] { m_painter.circle(centreX, centreY, radius, colour, startAngle, endAngle); });
}

void PngPagesSurface::fillSector(
    double centreX, double centreY, double radius, const QColor &colour, double startAngle, double spanAngle)
{
    m_painter.fillSector(centreX, centreY, radius, colour, startAngle, spanAngle);
    if (radius > 0)
        keepWhole(centreY - radius, centreY + radius);
    record([=, this] { m_painter.fillSector(centreX, centreY, radius, colour, startAngle, spanAngle); });
}

void PngPagesSurface::paintPicture(const QImage &picture, double left, double top, double width, double height)
{
    m_painter.paintPicture(picture, left, top, width, height);
    record([=, this] { m_painter.paintPicture(picture, left, top, width, height); });
}

void PngPagesSurface::cls()
{
    m_painter.cls();
    record([this] { m_painter.cls(); });
}

void PngPagesSurface::keepWhole(double top, double bottom)
{
    // Qt smooths a slanted line or an arc cut by the edge of its image a
    // little differently from the same one drawn whole: such a drawing is
    // kept within one band.
    const auto row = [this](double y) { return (y - m_state.scaleTop) * m_devicePerTwip; };
    m_wholeRows.emplace_back(int(std::floor(row(top))) - SlantMargin, int(std::ceil(row(bottom))) + SlantMargin);
}

int PngPagesSurface::bandEnd(int top) const
{
    const int last = std::min(top + m_band.height(), m_pagePixels.height());
    int end = last;
    for (bool moved = true; moved && end > top;) {
        moved = false;
        for (const auto &[first, after] : m_wholeRows)
            if (first < end && after >= end && first > top) {
                end = first;
                moved = true;
            }
    }
    // One taller than a band is cut where the band ends.
    return end > top ? end : last;
}

bool PngPagesSurface::sendBand(PageEncoder &encoder, int rows)
{
    const int room = std::min(rows, m_rowsInFlight);
    m_rowsFree.acquire(room);
    QImage copy = m_band.copy(0, 0, m_band.width(), rows);
    if (copy.isNull()) {
        m_rowsFree.release(room);
        m_painter.reportFailure(QStringLiteral("ページを描くメモリーがありません。"));
        return false;
    }
    encoder.push(std::move(copy), room);
    return true;
}

bool PngPagesSurface::keepPage()
{
    // Straight into its own file, on another core while the next bands are
    // drawn.
    const QString path = QDir(m_folder).filePath(pageFileName(static_cast<int>(m_pages.size()) + 1));
    auto file = std::make_unique<ReplacingFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        m_painter.reportFailure(
            QStringLiteral("%1 に書き込めません。%2").arg(QDir::toNativeSeparators(path), file->errorString()));
        return false;
    }
    if (!waitForEncodings(m_inFlight - 1))
        return false;
    auto encoder = std::make_shared<PageEncoder>(file.get(), m_pagePixels, m_dotsPerMetre, &m_rowsFree);
    m_pages.push_back(std::move(file));
    m_encoders.push_back(encoder);
    auto encode = std::make_shared<std::packaged_task<Encoded()>>([encoder] { return encoder->run(); });
    m_encodings.push_back(encode->get_future());
    m_pool.start([encode] { (*encode)(); });

    // The first band holds the drawing already; the others have it played
    // again, moved up by the rows above them.
    int top = 0;
    int end = bandEnd(top);
    bool sent = sendBand(*encoder, end - top);
    m_replaying = true;
    while (sent && end < m_pagePixels.height()) {
        top = end;
        end = bandEnd(top);
        m_band.fill(Qt::white);
        m_painter.painter().setTransform(QTransform::fromTranslate(0, -top));
        for (const auto &[state, draw] : m_drawing) {
            applyState(state);
            draw();
        }
        sent = sendBand(*encoder, end - top);
    }
    m_replaying = false;
    encoder->close();
    m_painter.painter().setTransform(QTransform());
    applyState(m_state);
    m_drawing.clear();
    m_wholeRows.clear();
    m_band.fill(Qt::white);
    return sent;
}

bool PngPagesSurface::waitForEncodings(size_t pending)
{
    while (m_encodings.size() - m_checked > pending) {
        const Encoded encoded = m_encodings[m_checked].get();
        if (!encoded.ok) {
            m_painter.reportFailure(QStringLiteral("%1 に書き込めません。%2")
                                        .arg(QDir::toNativeSeparators(m_pages[m_checked]->path()), encoded.reason));
            return false;
        }
        ++m_checked;
    }
    return true;
}

bool PngPagesSurface::startNextSheet()
{
    // Drawing the page's other bands again may start the pages that follow
    // it, when they were ended with nothing drawn: they are blank, and come
    // once this page is written.
    if (m_replaying) {
        ++m_blankPagesAfter;
        return true;
    }
    if (!keepPage())
        return false;
    for (; m_blankPagesAfter > 0; --m_blankPagesAfter)
        if (!keepPage())
            return false;
    return true;
}

bool PngPagesSurface::endDoc()
{
    if (m_finished)
        return !failed();
    m_finished = true;
    // The last page is played on its bands while the painter is still on.
    const bool kept = !failed() && keepPage();
    const bool ended = m_painter.endDoc();
    const bool written = kept && ended && waitForEncodings(0) && putPagesInPlace();
    dropPages();
    return written;
}

namespace {
// A page file of an earlier job, moved to a hidden name until the new pages
// are all in place, so that it can come back if one of them cannot be.
struct SetAside
{
    QString name;
    QString hiddenPath;
};

bool isEntry(const QString &path, bool *isDirectory)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *isDirectory = !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
    return true;
}

QString hiddenNameBeside(const QDir &folder, const QString &name)
{
    QTemporaryFile placeholder(folder.filePath(QStringLiteral(".") + name + QStringLiteral(".old-XXXXXX")));
    placeholder.setAutoRemove(false);
    return placeholder.open() ? placeholder.fileName() : QString();
}
} // namespace

bool PngPagesSurface::putPagesInPlace()
{
    const QDir folder(m_folder);
    const int pages = static_cast<int>(m_pages.size());
    std::vector<SetAside> setAside;
    const auto bringBack = [&] {
        for (const SetAside &earlier : setAside)
            renameOnto(earlier.hiddenPath, folder.filePath(earlier.name));
    };
    const auto refuse = [&](const QString &name, const QString &reason) {
        m_painter.reportFailure(
            QStringLiteral("%1 に書き込めません。%2").arg(QDir::toNativeSeparators(folder.filePath(name)), reason));
        return false;
    };

    // Every earlier page moves aside first: one that cannot (another user's
    // file in a shared folder) stops the job before any page has changed.
    // No job has more pages than the calendar has months, so a higher number
    // is the user's own file; an earlier, longer job's last pages go too, or
    // they would pass for pages of this one. A folder of a page's name stays.
    for (int page = 1; page <= CalendarModel::MonthCount; ++page) {
        const QString name = pageFileName(page);
        bool notAFile = false;
        if (!isEntry(folder.filePath(name), &notAFile))
            continue;
        // A device or FIFO is never a page: pages are files of their own.
        if (notAFile) {
            if (page > pages)
                continue;
            bringBack();
            return refuse(name, QStringLiteral("ファイルではありません。"));
        }
        // A page the user made read-only is neither replaced nor removed.
        const OutputTarget::Verdict verdict = OutputTarget::of(folder.filePath(name));
        if (verdict.kind == OutputTarget::Kind::Refused) {
            bringBack();
            return refuse(name, verdict.reason);
        }
        QString reason = QStringLiteral("一時ファイルを作れません。");
        const QString hidden = hiddenNameBeside(folder, name);
        if (hidden.isEmpty() || !renameOnto(folder.filePath(name), hidden, &reason)) {
            if (!hidden.isEmpty())
                QFile::remove(hidden);
            bringBack();
            return refuse(name, reason);
        }
        setAside.push_back({ name, hidden });
    }

    for (int i = 0; i < pages; ++i) {
        const QString name = pageFileName(i + 1);
        QString reason;
        if (!renameOnto(m_pages[static_cast<size_t>(i)]->temporaryPath(), folder.filePath(name), &reason)) {
            for (int placed = 0; placed < i; ++placed) {
                QFile::remove(folder.filePath(pageFileName(placed + 1)));
                m_written.clear();
            }
            bringBack();
            return refuse(name, reason);
        }
        m_pages[static_cast<size_t>(i)]->release();
        m_written << folder.filePath(name);
    }
    for (const SetAside &earlier : setAside)
        QFile::remove(earlier.hiddenPath);
    return true;
}

void PngPagesSurface::dropPages()
{
    // The encoders let go of their files first; pages not put in place are
    // then removed with their files.
    for (const auto &encoder : m_encoders)
        encoder->close(true);
    m_pool.waitForDone();
    m_encoders.clear();
    m_encodings.clear();
    m_checked = 0;
    m_pages.clear();
}

void PngPagesSurface::killDoc()
{
    m_finished = true;
    m_painter.killDoc();
    dropPages();
}
