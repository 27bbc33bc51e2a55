// SPDX-License-Identifier: MIT
#include "printer/printtoprinter.h"

#include "print/printcommand.h"
#include "printer/cupsqueue.h"
#include "printer/queuesurface.h"

QString printToPrinterUsage()
{
    return QStringLiteral("使い方: piko --print-to-printer NAME [--pages P1-P2] [--paper NAME] [--landscape]");
}

int runPrintToPrinter(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err)
{
    Q_UNUSED(out);
    const auto makeJob = [](const QString &queue, const QPageSize &paper, QPageLayout::Orientation orientation, int) {
        return std::make_unique<QueueSurface>(queue, paper, orientation);
    };
    return PrintCommand::run(arguments, { printToPrinterUsage() }, makeJob, settings, programFolder, err);
}

int runListPrinters(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    err.setEncoding(QStringConverter::Utf8);
    if (!arguments.isEmpty()) {
        err << QStringLiteral("使い方: piko --list-printers") << Qt::endl;
        return 2;
    }
    QString problem;
    const QList<CupsQueue::Queue> queues = CupsQueue::queues(&problem);
    if (!problem.isEmpty()) {
        err << QStringLiteral("piko: ") << problem << Qt::endl;
        return 1;
    }
    if (queues.isEmpty())
        err << QStringLiteral("piko: プリンタはありません。") << Qt::endl;
    for (const CupsQueue::Queue &queue : queues)
        out << (queue.isDefault ? QStringLiteral("* ") : QStringLiteral("  ")) << queue.name << '\t'
            << queue.description << '\n';
    out.flush();
    return 0;
}
