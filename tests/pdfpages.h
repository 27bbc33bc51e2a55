// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

// Pages of a PDF as poppler reads them: count, text, and small images.
namespace PdfPages {
inline int count(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    info.waitForFinished();
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

inline QStringList texts(const QString &pdf)
{
    QStringList pages;
    const int n = count(pdf);
    for (int page = 1; page <= n; ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
            { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                QStringLiteral("-") });
        text.waitForFinished();
        pages << QString::fromUtf8(text.readAllStandardOutput());
    }
    return pages;
}

// Every page rendered at `dpi` into files beside `prefix`.
inline QList<QImage> images(const QString &pdf, const QString &prefix, int dpi = 40)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix });
    render.waitForFinished();
    const QFileInfo info(prefix);
    const QDir folder(info.path());
    QList<QImage> pages;
    for (const QString &file :
        folder.entryList({ info.fileName() + QStringLiteral("-*.png") }, QDir::Files, QDir::Name))
        pages << QImage(folder.filePath(file)).convertToFormat(QImage::Format_RGB32);
    return pages;
}

// How far two pages differ, 0 (alike) to 1: the mean difference of their
// grey levels once both are blurred to a quarter of their size, so that
// another rasteriser's edges and glyph weights count for little. Papers that
// differ by a point of rounding are compared on their common part; 1 when the
// sizes differ more.
inline double difference(const QImage &a, const QImage &b)
{
    const QSize common = a.size().boundedTo(b.size());
    if (a.isNull() || b.isNull() || common.width() < 0.98 * std::max(a.width(), b.width())
        || common.height() < 0.98 * std::max(a.height(), b.height()))
        return 1;
    const QSize small = common / 4;
    const QImage p = a.copy(QRect(QPoint(), common))
                         .convertToFormat(QImage::Format_Grayscale8)
                         .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage q = b.copy(QRect(QPoint(), common))
                         .convertToFormat(QImage::Format_Grayscale8)
                         .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 sum = 0;
    for (int y = 0; y < p.height(); ++y) {
        const uchar *pl = p.constScanLine(y);
        const uchar *ql = q.constScanLine(y);
        for (int x = 0; x < p.width(); ++x)
            sum += std::abs(int(pl[x]) - int(ql[x]));
    }
    return double(sum) / (255.0 * p.width() * p.height());
}
} // namespace PdfPages
