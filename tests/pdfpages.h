// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>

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

// The share of pixels, 0 to 1, that differ clearly between two pages of one
// size; 1 when the sizes differ.
inline double difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int distance = std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                + std::abs(qBlue(p[x]) - qBlue(q[x]));
            if (distance > 96)
                ++differing;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}
} // namespace PdfPages
