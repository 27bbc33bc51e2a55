// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

// The CUPS scheduler as the print jobs see it (the one CUPS_SERVER or the
// client settings name): its queues, and a PDF handed to a queue with the
// scheduler's answer checked, so a refused job is never taken for printed.
namespace CupsQueue {

struct Queue
{
    // "name", or "name/instance" for an instance of lpoptions.
    QString name;
    // The queue's description (printer-info), or its name when it has none.
    QString description;
    bool isDefault = false;
};

// The queues in the scheduler's order. When the scheduler cannot be asked,
// none, and *problem says why (empty otherwise).
QList<Queue> queues(QString *problem);

struct State
{
    bool exists = false;
    QString description;
    bool acceptingJobs = false;
    bool stopped = false;
    // printer-state-message: what the administrator or the backend said.
    QString message;
    // Why the scheduler could not be asked, or that the queue does not exist.
    QString problem;
};
State stateOf(const QString &queue);

struct Submission
{
    bool accepted = false;
    int jobId = 0;
    // Why the job was not taken, with CUPS's own reason.
    QString reason;
};

// Sends the PDF to the queue on the given paper. Accepted only when the
// scheduler took the job and neither it nor the printer is stopped, aborted
// or cancelled right after; a job that a stopped printer would keep waiting
// is cancelled, so that it never prints long after it was reported failed.
Submission submitPdf(const QString &queue, const QString &pdfFile, const QString &title, const QPageSize &paper);

} // namespace CupsQueue
