// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

// The CUPS scheduler as the print jobs see it (the one CUPS_SERVER or the
// client settings name): its queues, and a PDF handed to a queue with the
// scheduler's answer checked, so a refused job is never taken for printed.
// Every question gives up after a few seconds (PIKO_CUPS_TIMEOUT seconds when
// set): a scheduler that says nothing is reported as
// "プリンタの管理プログラムが応答しません", never waited for.
namespace CupsQueue {

struct Reach
{
    // The scheduler answered a question.
    bool answers = false;
    // It took the connection, or was being reached, and said nothing in time.
    bool silent = false;
    // Why it did not answer; empty when it did.
    QString problem;
};
// One question, so that what asks many (Qt's own printer list) is asked only
// of a scheduler that answers.
Reach reachScheduler();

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
// A name with a slash names an instance of the client's lpoptions, or no
// printer at all.
State stateOf(const QString &queue);

struct Submission
{
    bool accepted = false;
    int jobId = 0;
    // Why the job was not taken, with CUPS's own reason.
    QString reason;
};

// Sends the PDF to the queue on the given paper, with the options lpoptions
// gives the queue or its instance (not paper or orientation). Accepted only when the
// scheduler took the job and neither it nor the printer is stopped, aborted
// or cancelled right after; a job that a stopped printer would keep waiting
// is cancelled, so that it never prints long after it was reported failed.
Submission submitPdf(const QString &queue, const QString &pdfFile, const QString &title, const QPageSize &paper);

} // namespace CupsQueue
