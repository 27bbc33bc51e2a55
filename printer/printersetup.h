// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

// A CUPS queue as the printer set-up offers it.
struct InstalledPrinter
{
    QString name;
    QString description;
    bool isDefault = false;
    QList<QPageSize> papers;
    // Invalid when the queue names none.
    QPageSize defaultPaper;
};

// The printer and paper of this run: what the print dialog prints on, the page
// of the page setup preview, and what the printer set-up dialog changes.
//
// At start it is the default CUPS printer with its default paper in portrait,
// or, on a machine without a printer, A4 portrait printed to a PDF file (the
// calendar is made in Japan, so not Letter even where the locale says so).
// A choice made in the set-up dialog holds until the program ends; nothing is
// stored in the settings. The main window owns the one instance and hands it
// to the print dialog and the page setup window by reference.
class PrinterSetup
{
public:
    // No printer: A4 portrait to a PDF file.
    PrinterSetup() = default;
    // An empty printer name means a PDF file.
    PrinterSetup(const QString &printerName, const QPageLayout &pageLayout);

    // The system's default printer and its paper, or the PDF fallback. Qt is
    // asked only when the scheduler answers; when it says nothing, *problem
    // says so (no scheduler at all is no problem: there is no printer).
    // These ask CUPS: a window asks them aside (askAside).
    static PrinterSetup fromSystem(QString *problem = nullptr);
    // The queues with their papers, on the same terms.
    static QList<InstalledPrinter> installedPrinters(QString *problem = nullptr);
    static QPageLayout a4Portrait();

    bool printsToFile() const { return m_printerName.isEmpty(); }
    // The CUPS queue name; empty for a PDF file.
    QString printerName() const { return m_printerName; }
    // Paper size and orientation; the margins play no part, pages are laid
    // out from the paper's corner.
    QPageLayout pageLayout() const { return m_pageLayout; }
    // The paper in twips, turned by the orientation: the printer's Width and Height.
    QSizeF paperSizeTwips() const;
    // A file the user named for a PDF before; suggested by the next file dialog.
    QString lastPdfFile() const { return m_lastPdfFile; }
    void setLastPdfFile(const QString &path) { m_lastPdfFile = path; }

    // What the printer set-up dialog chose; it holds for the rest of the run.
    void choose(const QString &printerName, const QPageLayout &pageLayout);

private:
    QString m_printerName;
    QPageLayout m_pageLayout = a4Portrait();
    QString m_lastPdfFile;
};
