// SPDX-License-Identifier: MIT
#include "printersetup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

class TestPrinterSetup : public QObject
{
    Q_OBJECT

private slots:
    void noPrinterMeansA4PortraitToPdf();
    void paperSizeInTwips_data();
    void paperSizeInTwips();
    void configureSetsPdfPaperAndFullPage();
    void takeFromKeepsPaperAndOrientation();
    void choiceHoldsForTheNextPrinter();
    void setupDialogOffersNoPageRange();
    void cancelledSetupChangesNothing();
    void setupAsksNothingAboutAnExistingPdf();

private:
    // Runs action on the first modal dialog that opens.
    void onNextDialog(std::function<void(QDialog *)> action);
};

void TestPrinterSetup::onNextDialog(std::function<void(QDialog *)> action)
{
    auto *timer = new QTimer(this);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [timer, action] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

void TestPrinterSetup::noPrinterMeansA4PortraitToPdf()
{
    const PrinterSetup setup;
    QVERIFY(setup.printsToFile());
    QVERIFY(setup.printerName().isEmpty());
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(setup.pageLayout().orientation(), QPageLayout::Portrait);

    // The test runs with CUPS pointed at a socket where no scheduler answers.
    const PrinterSetup system = PrinterSetup::fromSystem();
    QVERIFY(system.printsToFile());
    QCOMPARE(system.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(system.pageLayout().orientation(), QPageLayout::Portrait);
}

void TestPrinterSetup::paperSizeInTwips_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QSizeF>("twips");

    // 1 mm = 56.69 twips; Qt keeps A4 and A3 in whole points.
    QTest::newRow("A4 portrait") << QPageSize::A4 << QPageLayout::Portrait << QSizeF(595 * 20, 842 * 20);
    QTest::newRow("A4 landscape") << QPageSize::A4 << QPageLayout::Landscape << QSizeF(842 * 20, 595 * 20);
    QTest::newRow("A3 landscape") << QPageSize::A3 << QPageLayout::Landscape << QSizeF(1191 * 20, 842 * 20);
    QTest::newRow("Letter portrait") << QPageSize::Letter << QPageLayout::Portrait << QSizeF(12240, 15840);
}

void TestPrinterSetup::paperSizeInTwips()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QSizeF, twips);

    const PrinterSetup setup({}, QPageLayout(QPageSize(paper), orientation, QMarginsF()));
    QCOMPARE(setup.paperSizeTwips(), twips);
}

void TestPrinterSetup::configureSetsPdfPaperAndFullPage()
{
    const PrinterSetup setup({}, QPageLayout(QPageSize(QPageSize::B5), QPageLayout::Landscape, QMarginsF()));
    QPrinter printer(QPrinter::HighResolution);
    setup.configure(printer);
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::B5);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(printer.fullPage());
    // Width and Height of the printer are the whole paper, in twips.
    const QRectF paper = printer.paperRect(QPrinter::Point);
    QCOMPARE(paper.size() * 20, setup.paperSizeTwips());
}

void TestPrinterSetup::takeFromKeepsPaperAndOrientation()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/tmp/calendar.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    PrinterSetup setup;
    setup.takeFrom(printer);
    QVERIFY(setup.printsToFile());
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::A3);
    QCOMPARE(setup.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(setup.pageLayout().margins(), QMarginsF());
    QCOMPARE(setup.lastPdfFile(), QStringLiteral("/tmp/calendar.pdf"));
}

void TestPrinterSetup::choiceHoldsForTheNextPrinter()
{
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setPageSize(QPageSize(QPageSize::Letter));
    chosen.setPageOrientation(QPageLayout::Landscape);
    PrinterSetup setup;
    setup.takeFrom(chosen);

    for (int job = 0; job < 2; ++job) {
        QPrinter next(QPrinter::HighResolution);
        setup.configure(next);
        QCOMPARE(next.pageLayout().pageSize().id(), QPageSize::Letter);
        QCOMPARE(next.pageLayout().orientation(), QPageLayout::Landscape);
    }
}

void TestPrinterSetup::setupDialogOffersNoPageRange()
{
    QTemporaryDir dir;
    PrinterSetup setup({}, QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    setup.setLastPdfFile(dir.filePath(QStringLiteral("kept.pdf")));
    QString title;
    QString okText;
    bool rangeOffered = true;
    bool paperOffered = false;
    onNextDialog([&](QDialog *dialog) {
        auto *printDialog = qobject_cast<QPrintDialog *>(dialog);
        QVERIFY(printDialog);
        title = dialog->windowTitle();
        rangeOffered = printDialog->testOption(QAbstractPrintDialog::PrintPageRange);
        // Paper and orientation sit behind the printer's properties, shown only with this option.
        paperOffered = printDialog->testOption(QAbstractPrintDialog::PrintShowPageSize);
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            okText = buttons->button(QDialogButtonBox::Ok)->text();
        dialog->accept();
    });
    QVERIFY(setup.runSetupDialog(nullptr));
    QCOMPARE(title, QStringLiteral("プリンタの設定"));
    QCOMPARE(okText, QStringLiteral("OK"));
    QVERIFY(!rangeOffered);
    QVERIFY(paperOffered);
    QVERIFY(setup.printsToFile());
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(setup.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(setup.lastPdfFile(), dir.filePath(QStringLiteral("kept.pdf")));
}

void TestPrinterSetup::cancelledSetupChangesNothing()
{
    PrinterSetup setup({}, QPageLayout(QPageSize(QPageSize::B5), QPageLayout::Portrait, QMarginsF()));
    onNextDialog([](QDialog *dialog) {
        if (auto *printDialog = qobject_cast<QPrintDialog *>(dialog)) {
            if (QPrinter *printer = printDialog->printer()) {
                printer->setPageSize(QPageSize(QPageSize::A3));
                printer->setPageOrientation(QPageLayout::Landscape);
            }
        }
        dialog->reject();
    });
    QVERIFY(!setup.runSetupDialog(nullptr));
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::B5);
    QCOMPARE(setup.pageLayout().orientation(), QPageLayout::Portrait);
}

void TestPrinterSetup::setupAsksNothingAboutAnExistingPdf()
{
    // The set-up writes nothing, so a PDF printed before is no reason to ask
    // about overwriting it; the print dialog's own file dialog asks when it matters.
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    QFile old(kept);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("%PDF-1.4 printed before");
    old.close();
    PrinterSetup setup;
    setup.setLastPdfFile(kept);
    QStringList asked;
    onNextDialog([&](QDialog *dialog) {
        QTimer::singleShot(300, dialog, [&asked, dialog] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked << box->text();
                box->reject();
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        });
        // As the user does: the button, which checks the fields before it accepts.
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    const bool accepted = setup.runSetupDialog(nullptr);
    QCOMPARE(asked, QStringList());
    QVERIFY(accepted);
    QCOMPARE(setup.lastPdfFile(), kept);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("%PDF-1.4 printed before"));
}

int main(int argc, char **argv)
{
    // No scheduler answers here, whatever the machine has.
    QTemporaryDir noCups;
    qputenv("CUPS_SERVER", noCups.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
    QApplication app(argc, argv);
    TestPrinterSetup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printersetup.moc"
