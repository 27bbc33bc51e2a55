// SPDX-License-Identifier: MIT
#include "printersetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>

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

void PrinterSetup::configure(QPrinter &printer) const
{
    if (printsToFile()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(m_printerName);
    }
    printer.setPageSize(m_pageLayout.pageSize());
    printer.setPageOrientation(m_pageLayout.orientation());
    // The pages are laid out from the paper's corner; the printer's own
    // unprintable border is its business.
    printer.setFullPage(true);
}

void PrinterSetup::takeFrom(const QPrinter &printer)
{
    m_printerName = printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
    const QPageLayout chosen = printer.pageLayout();
    m_pageLayout = QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF(), QPageLayout::Point);
    if (printsToFile() && !printer.outputFileName().isEmpty())
        m_lastPdfFile = printer.outputFileName();
}

bool PrinterSetup::runSetupDialog(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    configure(printer);
    if (printsToFile() && !m_lastPdfFile.isEmpty())
        printer.setOutputFileName(m_lastPdfFile);

    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    // Set-up only: printer, paper and orientation (behind the printer's
    // properties, which only this option shows); which pages to print is the
    // print dialog's own choice.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The dialog sets up rather than prints, so its button says so.
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    // Nothing is written here; the print dialog asks for the PDF file when it
    // prints. With its file box on, Qt's dialog would ask whether to overwrite
    // a PDF printed before (and create and remove a file to see if it can).
    const auto fileBoxOff = [&dialog] {
        for (const char *name : { "lOutput", "filename", "fileBrowser" }) {
            if (auto *widget = dialog.findChild<QWidget *>(QLatin1String(name)))
                widget->setEnabled(false);
        }
    };
    // Qt turns the box on again when the PDF entry is chosen, also as the dialog opens.
    if (auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers")))
        QObject::connect(printers, &QComboBox::currentIndexChanged, &dialog, fileBoxOff);
    QTimer::singleShot(0, &dialog, fileBoxOff);
    fileBoxOff();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    takeFrom(printer);
    return true;
}
