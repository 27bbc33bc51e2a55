// SPDX-License-Identifier: MIT
#include "printer/queuesurface.h"

#include "core/settingsstore.h"
#include "printer/cupsqueue.h"

#include <QDir>
#include <QPdfWriter>
#include <QTemporaryFile>

QueueSurface::QueueSurface(
    const QString &queue, const QPageSize &paper, QPageLayout::Orientation orientation, CupsAsker ask)
    : m_queue(queue), m_paper(paper), m_ask(std::move(ask))
{
    if (!m_ask)
        m_ask = [](const std::function<void()> &question) { question(); };
    setPort(queue);
    setDeviceName(queue);
    m_finished = true;
    CupsQueue::State state;
    m_ask([&state, &queue] { state = CupsQueue::stateOf(queue); });
    if (!state.exists) {
        reportFailure(state.problem);
        return;
    }
    setDeviceName(state.description);

    m_file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("piko-job-XXXXXX.pdf")));
    if (!m_file->open()) {
        reportFailure(QStringLiteral("印刷用の一時ファイルを作れません。%1").arg(m_file->errorString()));
        return;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(Resolution);
    m_writer->setCreator(SettingsStore::appName);
    m_writer->setTitle(SettingsStore::appName);
    m_writer->setPageLayout(QPageLayout(paper, orientation, QMarginsF(0, 0, 0, 0)));
    m_finished = false;
    begin(m_writer.get());
}

QueueSurface::~QueueSurface()
{
    if (!m_finished)
        killDoc();
}

bool QueueSurface::endDoc()
{
    if (m_finished)
        return !failed() && m_jobId != 0;
    m_finished = true;
    QPainterSurface::endDoc();
    if (failed())
        return false;
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError) {
        reportFailure(QStringLiteral("印刷用の一時ファイルに書き込めません。%1").arg(m_file->errorString()));
        return false;
    }
    CupsQueue::Submission job;
    m_ask([this, &job] { job = CupsQueue::submitPdf(m_queue, m_file->fileName(), SettingsStore::appName, m_paper); });
    m_writer.reset();
    m_file.reset();
    if (!job.accepted) {
        reportFailure(job.reason);
        return false;
    }
    m_jobId = job.jobId;
    return true;
}

void QueueSurface::killDoc()
{
    m_finished = true;
    QPainterSurface::killDoc();
    m_writer.reset();
    m_file.reset();
}
