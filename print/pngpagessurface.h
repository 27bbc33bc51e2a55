// SPDX-License-Identifier: MIT
#pragma once

#include "print/paintersurface.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>
#include <QThreadPool>

#include <future>
#include <memory>
#include <vector>

class ReplacingFile;

// A print job into picture files: each page a PNG of the whole paper at the
// given dots per inch on white, page-01.png, page-02.png ... in one folder
// (made if missing). Each page goes to a new hidden file there as soon as it
// is drawn, encoded on another core while the next page is drawn (a few
// pages at a time, so memory does not grow with the pages); the files take
// the pages' names only when endDoc() has written all of them, and then all
// together: they replace the page files of an earlier job (links among them
// are replaced, never written through), and nothing else in the folder is
// touched. killDoc() or a failure at any step leaves every earlier page as
// it was.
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
    struct Encoded
    {
        bool ok = true;
        QString reason;
    };

    bool keepPage();
    // Waits until no more than `pending` pages are being encoded; false
    // (reported) when one of those it waited for failed.
    bool waitForEncodings(size_t pending);
    bool putPagesInPlace();
    void dropPages();

    QString m_folder;
    QSizeF m_paperTwips;
    QImage m_sheet;
    std::vector<std::unique_ptr<ReplacingFile>> m_pages;
    // One per page of m_pages; those before m_checked have been waited for.
    std::vector<std::future<Encoded>> m_encodings;
    size_t m_checked = 0;
    size_t m_inFlight = 1;
    QThreadPool m_pool;
    QStringList m_written;
    bool m_finished = false;
};
