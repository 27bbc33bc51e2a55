// SPDX-License-Identifier: MIT
#include "printer/askaside.h"
#include "printer/printersetup.h"
#include "tests/busyclock.h"
#include "tests/fakemessenger.h"
#include "tests/fakescheduler.h"
#include "ui/printing/printersetupdialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

class TestPrinterSetup : public QObject
{
    Q_OBJECT

private slots:
    void noPrinterMeansA4PortraitToPdf();
    void paperSizeInTwips_data();
    void paperSizeInTwips();
    void setupOffersPrinterPaperAndOrientationOnly();
    void choiceHoldsForTheNextSetupAndPrint();
    void cancelledSetupChangesNothing();
    void setupAsksNothingAboutAnExistingPdf();
    void silentSchedulerIsAskedAside_data();
    void silentSchedulerIsAskedAside();
    void paperCaptions_data();
    void paperCaptions();

private:
    // Runs action on the first modal dialog that opens.
    void onNextDialog(std::function<void(QDialog *)> action);

    FakeMessenger m_messenger;
};

namespace {
void choosePaper(QDialog *dialog, QPageSize::PageSizeId id)
{
    auto *papers = dialog->findChild<QComboBox *>(QStringLiteral("PaperBox"));
    QVERIFY(papers);
    const int index = papers->findText(PrinterSetupDialog::paperCaption(QPageSize(id)));
    QVERIFY(index >= 0);
    papers->setCurrentIndex(index);
}

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
} // namespace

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

// The printer, its paper and the orientation, in Japanese; no page range,
// copies, order or options that the print would ignore.
void TestPrinterSetup::setupOffersPrinterPaperAndOrientationOnly()
{
    PrinterSetup setup({}, QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    QString title;
    QString name;
    QStringList captions;
    QStringList printers;
    QStringList papers;
    QString paper;
    int combos = 0;
    int options = 0;
    int others = 0;
    bool landscape = false;
    onNextDialog([&](QDialog *dialog) {
        title = dialog->windowTitle();
        name = dialog->objectName();
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            captions << label->text();
        for (const QGroupBox *group : dialog->findChildren<QGroupBox *>())
            captions << group->title();
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            captions << button->text();
        combos = static_cast<int>(dialog->findChildren<QComboBox *>().size());
        options = static_cast<int>(dialog->findChildren<QRadioButton *>().size());
        // Copies, a page range, reverse order, an options tab.
        others = static_cast<int>(dialog->findChildren<QAbstractSpinBox *>().size()
            + dialog->findChildren<QLineEdit *>().size() + dialog->findChildren<QCheckBox *>().size()
            + dialog->findChildren<QTabWidget *>().size());
        if (auto *box = dialog->findChild<QComboBox *>(QStringLiteral("PrinterBox")))
            printers = items(box);
        if (auto *box = dialog->findChild<QComboBox *>(QStringLiteral("PaperBox"))) {
            papers = items(box);
            paper = box->currentText();
        }
        if (auto *option = dialog->findChild<QRadioButton *>(QStringLiteral("LandscapeOption")))
            landscape = option->isChecked();
        dialog->reject();
    });
    QVERIFY(!runPrinterSetupDialog(setup, m_messenger, nullptr));
    QCOMPARE(title, QStringLiteral("プリンタの設定"));
    QCOMPARE(name, QStringLiteral("CommonDialog1"));
    captions.sort();
    QStringList expected { QStringLiteral("プリンタ(&N):"), QStringLiteral("用紙サイズ(&Z):"),
        QStringLiteral("印刷の向き"), QStringLiteral("縦(&P)"), QStringLiteral("横(&L)"), QStringLiteral("OK"),
        QStringLiteral("ｷｬﾝｾﾙ") };
    expected.sort();
    QCOMPARE(captions, expected);
    QCOMPARE(combos, 2);
    QCOMPARE(options, 2);
    QCOMPARE(others, 0);
    // No scheduler answers: the PDF file is the one printer.
    QCOMPARE(printers, QStringList { QStringLiteral("PDF ファイル") });
    QVERIFY(papers.contains(QStringLiteral("A4 (210 × 297 mm)")));
    QVERIFY(papers.contains(PrinterSetupDialog::paperCaption(QPageSize(QPageSize::JisB5))));
    QCOMPARE(paper, PrinterSetupDialog::paperCaption(QPageSize(QPageSize::A5)));
    QVERIFY(landscape);
}

void TestPrinterSetup::choiceHoldsForTheNextSetupAndPrint()
{
    QTemporaryDir dir;
    PrinterSetup setup;
    setup.setLastPdfFile(dir.filePath(QStringLiteral("kept.pdf")));
    onNextDialog([](QDialog *dialog) {
        choosePaper(dialog, QPageSize::JisB5);
        dialog->findChild<QRadioButton *>(QStringLiteral("LandscapeOption"))->click();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(runPrinterSetupDialog(setup, m_messenger, nullptr));
    QVERIFY(setup.printsToFile());
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::JisB5);
    QCOMPARE(setup.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(setup.pageLayout().margins(), QMarginsF());
    // JIS B5 is 182 × 257 mm, turned.
    QCOMPARE(setup.paperSizeTwips().toSize(), QSize(729 * 20, 516 * 20));
    QCOMPARE(setup.lastPdfFile(), dir.filePath(QStringLiteral("kept.pdf")));

    // The next set-up opens on that choice; OK keeps it.
    QString paper;
    bool landscape = false;
    onNextDialog([&](QDialog *dialog) {
        paper = dialog->findChild<QComboBox *>(QStringLiteral("PaperBox"))->currentText();
        landscape = dialog->findChild<QRadioButton *>(QStringLiteral("LandscapeOption"))->isChecked();
        dialog->accept();
    });
    QVERIFY(runPrinterSetupDialog(setup, m_messenger, nullptr));
    QCOMPARE(paper, PrinterSetupDialog::paperCaption(QPageSize(QPageSize::JisB5)));
    QVERIFY(landscape);
    QCOMPARE(setup.pageLayout().pageSize().id(), QPageSize::JisB5);
}

void TestPrinterSetup::cancelledSetupChangesNothing()
{
    PrinterSetup setup({}, QPageLayout(QPageSize(QPageSize::B5), QPageLayout::Portrait, QMarginsF()));
    onNextDialog([](QDialog *dialog) {
        choosePaper(dialog, QPageSize::A3);
        dialog->findChild<QRadioButton *>(QStringLiteral("LandscapeOption"))->click();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    QVERIFY(!runPrinterSetupDialog(setup, m_messenger, nullptr));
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
    const bool accepted = runPrinterSetupDialog(setup, m_messenger, nullptr);
    QCOMPARE(asked, QStringList());
    QVERIFY(accepted);
    QCOMPARE(setup.lastPdfFile(), kept);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("%PDF-1.4 printed before"));
}

void TestPrinterSetup::silentSchedulerIsAskedAside_data()
{
    QTest::addColumn<bool>("setupDialog");
    // The main window's first print or page setup asks for the default printer.
    QTest::newRow("default printer") << false;
    QTest::newRow("printer set-up") << true;
}

// A scheduler that takes the connection and says nothing: it is asked aside,
// the window's events go on under the busy pointer, the user is told, and the
// PDF file is the one printer left.
void TestPrinterSetup::silentSchedulerIsAskedAside()
{
    QFETCH(bool, setupDialog);
    FakeScheduler scheduler(FakeScheduler::Kind::Mute);
    QVERIFY(scheduler.isListening());
    std::optional<CupsServerNamed> named(std::in_place, scheduler.socketPath(), "1");
    m_messenger = FakeMessenger();
    const BusyClock clock(m_messenger);

    PrinterSetup setup(QStringLiteral("Office"), PrinterSetup::a4Portrait());
    QStringList printers;
    if (setupDialog) {
        onNextDialog([&printers](QDialog *dialog) {
            printers = items(dialog->findChild<QComboBox *>(QStringLiteral("PrinterBox")));
            dialog->reject();
        });
        QVERIFY(!runPrinterSetupDialog(setup, m_messenger, nullptr));
        QCOMPARE(printers, QStringList { QStringLiteral("PDF ファイル") });
        QCOMPARE(m_messenger.errors.size(), 1);
    } else {
        const auto [system, problem] = askAside(m_messenger, [] {
            QString problem;
            const PrinterSetup system = PrinterSetup::fromSystem(&problem);
            return std::pair { system, problem };
        });
        QVERIFY(system.printsToFile());
        QCOMPARE(system.pageLayout().pageSize().id(), QPageSize::A4);
        m_messenger.errors << problem;
    }
    named.reset();
    const QString said = m_messenger.errors.value(0);
    QVERIFY2(said.startsWith(QStringLiteral("プリンタの管理プログラムが応答しません\n")), qPrintable(said));
    QVERIFY(scheduler.connections() >= 1);
    QVERIFY(m_messenger.eventPumps > 0);
    QVERIFY(clock.busyTicks() > 0);
    QCOMPARE(m_messenger.busyDepth, 0);
}

void TestPrinterSetup::paperCaptions_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<QString>("caption");
    QTest::newRow("A4") << QPageSize::A4 << "A4 (210 × 297 mm)";
    QTest::newRow("JIS B5") << QPageSize::JisB5 << "JIS B5 (182 × 257 mm)";
    QTest::newRow("ISO B5") << QPageSize::B5 << "ISO B5 (176 × 250 mm)";
    QTest::newRow("ISO B4") << QPageSize::B4 << "ISO B4 (250 × 353 mm)";
}

void TestPrinterSetup::paperCaptions()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(QString, caption);
    QCOMPARE(PrinterSetupDialog::paperCaption(QPageSize(paper)), caption);
}

int main(int argc, char **argv)
{
    // No scheduler answers here, whatever the machine has.
    QTemporaryDir noCups;
    qputenv("CUPS_SERVER", noCups.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
    // A silent scheduler costs a second per question here, not five.
    qputenv("PIKO_CUPS_TIMEOUT", "1");
    QApplication app(argc, argv);
    TestPrinterSetup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printersetup.moc"
