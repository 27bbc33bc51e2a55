// SPDX-License-Identifier: MIT
#include "print/pngpagessurface.h"

#include "core/calendarmodel.h"

#include "core/replacingfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>

namespace {
constexpr double MetresPerInch = 0.0254;
// The copies of finished pages that wait for their encoder or are encoded.
constexpr qsizetype PagesInFlightBytes = 40 * 1024 * 1024;
} // namespace

PngPagesSurface::PngPagesSurface(
    const QString &folder, const QPageSize &pageSize, QPageLayout::Orientation orientation, int dpi)
    : m_folder(folder)
{
    setPort(folder);
    setDeviceName(QStringLiteral("PNG"));
    const QPageLayout layout(pageSize, orientation, QMarginsF(0, 0, 0, 0));
    m_paperTwips = layout.fullRect(QPageLayout::Point).size() * 20;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        reportFailure(QStringLiteral("%1 に書き込めません。").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    m_sheet = QImage(layout.fullRectPixels(dpi).size(), QImage::Format_RGB32);
    if (m_sheet.isNull()) {
        reportFailure(QStringLiteral("%1 dpi のページを描くメモリーがありません。").arg(dpi));
        return;
    }
    const int dotsPerMetre = qRound(dpi / MetresPerInch);
    m_sheet.setDotsPerMeterX(dotsPerMetre);
    m_sheet.setDotsPerMeterY(dotsPerMetre);
    m_sheet.fill(Qt::white);
    m_inFlight = size_t(std::clamp<qsizetype>(PagesInFlightBytes / std::max<qsizetype>(m_sheet.sizeInBytes(), 1), 1,
        std::max(QThread::idealThreadCount(), 1)));
    m_pool.setMaxThreadCount(int(m_inFlight));
    begin(&m_sheet);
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

bool PngPagesSurface::keepPage()
{
    // Straight into its own file, on another core while the next page is
    // drawn; a page is copied off the sheet only once a core is free for it,
    // so that memory does not grow with the pages.
    const QString path = QDir(m_folder).filePath(pageFileName(static_cast<int>(m_pages.size()) + 1));
    auto file = std::make_unique<ReplacingFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        reportFailure(
            QStringLiteral("%1 に書き込めません。%2").arg(QDir::toNativeSeparators(path), file->errorString()));
        return false;
    }
    if (!waitForEncodings(m_inFlight - 1))
        return false;
    ReplacingFile *target = file.get();
    m_pages.push_back(std::move(file));
    auto encode = std::make_shared<std::packaged_task<Encoded()>>([target, page = m_sheet.copy()] {
        // Encoded in memory, then written: a refused write inside libpng's
        // own writing would leave its row buffer behind.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        QImageWriter writer(&encoded, "png");
        // zlib's fastest level: a third less time per page than its default, for
        // files a third larger that are still small for a page of mostly paper.
        writer.setQuality(80);
        if (!writer.write(page))
            return Encoded { false, writer.errorString() };
        const QByteArray &bytes = encoded.data();
        if (target->write(bytes) != bytes.size() || !target->finish())
            return Encoded { false, target->errorString() };
        return Encoded {};
    });
    m_encodings.push_back(encode->get_future());
    m_pool.start([encode] { (*encode)(); });
    return true;
}

bool PngPagesSurface::waitForEncodings(size_t pending)
{
    while (m_encodings.size() - m_checked > pending) {
        const Encoded encoded = m_encodings[m_checked].get();
        if (!encoded.ok) {
            reportFailure(QStringLiteral("%1 に書き込めません。%2")
                              .arg(QDir::toNativeSeparators(m_pages[m_checked]->path()), encoded.reason));
            return false;
        }
        ++m_checked;
    }
    return true;
}

bool PngPagesSurface::startNextSheet()
{
    // The painter draws straight into the sheet, so what it holds now is the
    // finished page; the next page starts on white paper again.
    if (!keepPage())
        return false;
    m_sheet.fill(Qt::white);
    return true;
}

bool PngPagesSurface::endDoc()
{
    if (m_finished)
        return !failed();
    m_finished = true;
    const bool written = QPainterSurface::endDoc() && keepPage() && waitForEncodings(0) && putPagesInPlace();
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
        reportFailure(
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
        if (notAFile) {
            if (page > pages)
                continue;
            bringBack();
            return refuse(name, QStringLiteral("ファイルではありません。"));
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
    m_pool.waitForDone();
    m_encodings.clear();
    m_checked = 0;
    m_pages.clear();
}

void PngPagesSurface::killDoc()
{
    m_finished = true;
    QPainterSurface::killDoc();
    dropPages();
}
