// SPDX-License-Identifier: MIT
#include "pngpagessurface.h"

#include "calendarmodel.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace {
constexpr double MetresPerInch = 0.0254;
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
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's fastest level: a third less time per page than its default, for
    // files a third larger that are still small for a page of mostly paper.
    writer.setQuality(80);
    if (!writer.write(m_sheet)) {
        reportFailure(QStringLiteral("ページを PNG にできません。%1").arg(writer.errorString()));
        return false;
    }
    m_pages << png;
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
    if (!QPainterSurface::endDoc() || !keepPage()) {
        m_pages.clear();
        return false;
    }
    const bool written = writeFiles();
    m_pages.clear();
    return written;
}

bool PngPagesSurface::writeFiles()
{
    // Every page is written to its end before any replaces a file, so a
    // failure leaves the folder as it was.
    const QDir folder(m_folder);
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        auto file = std::make_unique<QSaveFile>(folder.filePath(pageFileName(static_cast<int>(i) + 1)));
        if (!file->open(QIODevice::WriteOnly) || file->write(m_pages[i]) != m_pages[i].size() || !file->flush()) {
            reportFailure(QStringLiteral("%1 に書き込めません。%2")
                              .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
            for (auto &written : files)
                written->cancelWriting();
            file->cancelWriting();
            return false;
        }
        files.push_back(std::move(file));
    }
    for (auto &file : files) {
        if (!file->commit()) {
            reportFailure(QStringLiteral("%1 に書き込めません。%2")
                              .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
            return false;
        }
        m_written << file->fileName();
    }
    removeEarlierPagesFrom(static_cast<int>(m_pages.size()) + 1);
    return true;
}

void PngPagesSurface::removeEarlierPagesFrom(int firstPage)
{
    // An earlier, longer job's last pages would pass for pages of this one.
    // No job has more pages than the calendar has months, so a higher number
    // is the user's own file.
    QDir folder(m_folder);
    for (int page = firstPage; page <= CalendarModel::MonthCount; ++page) {
        const QString name = pageFileName(page);
        if (QFileInfo(folder.filePath(name)).isFile())
            folder.remove(name);
    }
}

void PngPagesSurface::killDoc()
{
    m_finished = true;
    QPainterSurface::killDoc();
    m_pages.clear();
}
