// SPDX-License-Identifier: MIT
#pragma once

#include "print/paintersurface.h"
#include "printer/askaside.h"

#include <QPageLayout>
#include <QPageSize>

#include <memory>

class QPdfWriter;
class QTemporaryFile;

// A print job for a CUPS queue. The pages are drawn into a PDF of the
// program's own, laid out from the paper's corner, and only EndDoc hands it to
// the queue, so KillDoc leaves nothing in the queue. EndDoc succeeds only when
// the scheduler accepted the job (see CupsQueue::submitPdf); otherwise
// errorString() gives CUPS's reason. A queue that does not exist or a
// scheduler that does not answer fails at once. The questions to the
// scheduler run through `ask` (at once when none is given; a window runs them
// aside, see askAside).
class QueueSurface : public QPainterSurface
{
public:
    static constexpr int Resolution = 1200;

    QueueSurface(const QString &queue, const QPageSize &paper,
        QPageLayout::Orientation orientation = QPageLayout::Portrait, CupsAsker ask = {});
    ~QueueSurface() override;

    bool isPrinter() const override { return true; }
    bool endDoc() override;
    void killDoc() override;

    // The scheduler's number of the job once it was accepted, 0 before.
    int jobId() const { return m_jobId; }

private:
    QString m_queue;
    QPageSize m_paper;
    CupsAsker m_ask;
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    bool m_finished = false;
    int m_jobId = 0;
};
