// SPDX-License-Identifier: MIT
#include "printer/printersetup.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace {
constexpr double twipsPerPoint = 20.0;
} // namespace

PrinterSetup::PrinterSetup(const QString &printerName, const QPageLayout &pageLayout)
    : m_printerName(printerName), m_pageLayout(pageLayout)
{
}

QPageLayout PrinterSetup::a4Portrait()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

PrinterSetup PrinterSetup::fromSystem()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty())
        return PrinterSetup();
    QPageSize paper = info.defaultPageSize();
    if (!paper.isValid())
        paper = QPageSize(QPageSize::A4);
    return PrinterSetup(info.printerName(), QPageLayout(paper, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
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
