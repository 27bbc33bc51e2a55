// SPDX-License-Identifier: MIT
#include "printer/printersetup.h"

#include "printer/cupsqueue.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace {
constexpr double twipsPerPoint = 20.0;

// Qt's printer list waits on a silent scheduler for a minute and more; it is
// asked only after the scheduler answered a question of our own.
bool schedulerAnswers(QString *problem)
{
    const CupsQueue::Reach reach = CupsQueue::reachScheduler();
    if (problem)
        *problem = reach.silent ? reach.problem : QString();
    return reach.answers;
}
} // namespace

PrinterSetup::PrinterSetup(const QString &printerName, const QPageLayout &pageLayout)
    : m_printerName(printerName), m_pageLayout(pageLayout)
{
}

QPageLayout PrinterSetup::a4Portrait()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

PrinterSetup PrinterSetup::fromSystem(QString *problem)
{
    if (!schedulerAnswers(problem))
        return PrinterSetup();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty())
        return PrinterSetup();
    QPageSize paper = info.defaultPageSize();
    if (!paper.isValid())
        paper = QPageSize(QPageSize::A4);
    return PrinterSetup(info.printerName(), QPageLayout(paper, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
}

QList<InstalledPrinter> PrinterSetup::installedPrinters(QString *problem)
{
    QList<InstalledPrinter> printers;
    if (!schedulerAnswers(problem))
        return printers;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        InstalledPrinter printer;
        printer.name = info.printerName();
        printer.description = info.description();
        printer.isDefault = printer.name == defaultName;
        printer.papers = info.supportedPageSizes();
        printer.defaultPaper = info.defaultPageSize();
        printers << printer;
    }
    return printers;
}

QSizeF PrinterSetup::paperSizeTwips() const
{
    return m_pageLayout.fullRect(QPageLayout::Point).size() * twipsPerPoint;
}

void PrinterSetup::choose(const QString &printerName, const QPageLayout &pageLayout)
{
    m_printerName = printerName;
    m_pageLayout = pageLayout;
}
