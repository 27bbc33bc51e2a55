// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <optional>

// Reading PDFs back through poppler's tools, as a user would check them.
namespace PdfTools {
inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pageCount(const QString &pdf)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), { pdf }));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// "595 x 842" for A4 portrait.
inline QString pageSize(const QString &pdf)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+)"))
                                              .match(run(QStringLiteral("pdfinfo"), { pdf }));
    return match.captured(1);
}

inline QString text(const QString &pdf, int page = 0)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

struct Word
{
    QString text;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    double centreX() const { return (xMin + xMax) / 2; }
};

// The words of one page with their boxes in points from the paper's top-left corner.
inline QList<Word> words(const QString &pdf, int page)
{
    const QString html = run(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), pdf, QStringLiteral("-") });
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    for (const QRegularExpressionMatch &m : word.globalMatch(html))
        found << Word { m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(4).toDouble() };
    return found;
}

inline QString fonts(const QString &pdf)
{
    return run(QStringLiteral("pdffonts"), { pdf });
}

// Every page rendered at `dpi` into files beside `prefix`.
inline QList<QImage> pageImages(const QString &pdf, const QString &prefix, int dpi = 40)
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
} // namespace PdfTools
