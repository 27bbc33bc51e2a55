// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QPageSize>

#include "printer/printersetup.h"

class Messenger;
class QComboBox;
class QRadioButton;

// CommonDialog1, the printer set-up: the printer (a CUPS queue, or a PDF
// file), its paper and the orientation, and nothing the print would ignore.
class PrinterSetupDialog : public QDialog
{
public:
    // An empty printer name chooses the PDF file. The printers are those the
    // scheduler gave (PrinterSetup::installedPrinters); the dialog asks it nothing.
    PrinterSetupDialog(const QString &printerName, const QPageLayout &pageLayout,
        const QList<InstalledPrinter> &printers, QWidget *parent = nullptr);

    // Empty for a PDF file.
    QString printerName() const;
    QPageLayout pageLayout() const;

    // "A4 (210 × 297 mm)"; the ISO B sizes say so, since B4 and B5 are the JIS ones here.
    static QString paperCaption(const QPageSize &paper);
    // The papers offered for a PDF file.
    static QList<QPageSize> pdfPapers();

private:
    void fillPapers(const QPageSize &wanted);

    QComboBox *m_printers = nullptr;
    QComboBox *m_papers = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QList<QPageSize> m_paperSizes;
    QList<InstalledPrinter> m_installed;
};

// Runs the dialog on the printer of the run, with the printers asked of the
// scheduler aside under the busy pointer; a scheduler that says nothing is
// told in a message and leaves the PDF file alone to choose. True when the
// user chose OK; the choice then holds for the rest of the run.
bool runPrinterSetupDialog(PrinterSetup &setup, Messenger &messenger, QWidget *parent);
