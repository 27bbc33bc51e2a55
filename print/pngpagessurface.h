// SPDX-License-Identifier: MIT
#pragma once

#include "paintersurface.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>

// A print job into picture files: each page a PNG of the whole paper at the
// given dots per inch on white, page-01.png, page-02.png ... in one folder
// (made if missing). The files appear only when endDoc() has written all of
// them; they replace the page files of an earlier job there, and nothing else
// in the folder is touched. killDoc() or a failure writes nothing.
class PngPagesSurface : public QPainterSurface
{
public:
    static constexpr int DefaultDpi = 150;
    static constexpr int MaximumDpi = 600;

    PngPagesSurface(const QString &folder, const QPageSize &pageSize, QPageLayout::Orientation orientation, int dpi);
    ~PngPagesSurface() override;

    static QString pageFileName(int page);

    bool isPrinter() const override { return true; }
    double width() const override { return m_paperTwips.width(); }
    double height() const override { return m_paperTwips.height(); }
    bool endDoc() override;
    void killDoc() override;

    QString folder() const { return m_folder; }
    // The files endDoc() wrote, in page order.
    QStringList writtenFiles() const { return m_written; }

protected:
    bool startNextSheet() override;

private:
    bool keepPage();
    bool writeFiles();
    void removeEarlierPagesFrom(int firstPage);

    QString m_folder;
    QSizeF m_paperTwips;
    QImage m_sheet;
    QList<QByteArray> m_pages;
    QStringList m_written;
    bool m_finished = false;
};
