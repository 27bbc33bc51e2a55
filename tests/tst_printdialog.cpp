// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "print/printrange.h"
#include "printer/printersetup.h"
#include "tests/boxmessenger.h"
#include "tests/busyclock.h"
#include "tests/fakescheduler.h"
#include "tests/noisepictures.h"
#include "tests/pdftools.h"
#include "tests/ruletestfile.h"
#include "tests/smallfilesystem.h"
#include "ui/common/twips.h"
#include "ui/printing/printdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
QStringList pageTexts(const QString &pdf)
{
    QStringList pages;
    const int count = PdfTools::pageCount(pdf);
    for (int page = 1; page <= count; ++page)
        pages << PdfTools::text(pdf, page);
    return pages;
}
} // namespace

class TestPrintDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAtOpening();
    void controlPlaces_data();
    void controlPlaces();
    void wholeYearLayoutOffersNoRange();
    void optionButtonsEnableTheRangeBoxes();
    void monthsLabel_data();
    void monthsLabel();
    void leavingARangeBoxTidiesIt_data();
    void leavingARangeBoxTidiesIt();
    void refusedRange_data();
    void refusedRange();
    void printedPages_data();
    void printedPages();
    void statusNamesTheFileWhilePrinting();
    void failureCancelsTheJobAndLeavesNoFile_data();
    void failureCancelsTheJobAndLeavesNoFile();
    void unwritableFileIsAPrinterError();
    void fullDiskKeepsTheEarlierFile();
    void silentSchedulerKeepsTheWindowDrawing();
    void noFileChosenPrintsNothing();
    void cancelPrintsNothing();
    void chosenFileIsSuggestedNextTime();

private:
    void openDialog();
    template<class T> T *control(const QString &name) const { return m_dialog->findChild<T *>(name); }
    void click(const QString &name);
    void setRange(const QString &first, const QString &last);
    // One error box beginning with the text, and no job handed over.
    void expectOneErrorAndNoJob(const QString &beginning);
    void leave(QLineEdit *box);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<HolidayClass> m_holidays;
    CalendarModel m_model;
    BoxMessenger m_messenger;
    PrinterSetup m_printerSetup;
    std::unique_ptr<QWidget> m_mainWindow;
    std::unique_ptr<PrintDialog> m_dialog;

    QString m_pdfFile;
    QStringList m_suggested;
    QStringList m_statusTexts;
    int m_busyAtStatus = 0;
    int m_firstMonthShown = 0;
    bool m_dialogOpenAtFirstMonth = true;
};

void TestPrintDialog::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
        "pdftotext (poppler-utils) is needed; scripts/setup.sh installs it");
}

void TestPrintDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings->writeFirstRunDefaults(100, 100);
    m_settings->save(Keys::MonthBlng, QStringLiteral("False"));
    m_messenger = BoxMessenger();
    m_holidays = std::make_unique<HolidayClass>(
        HolidayClass::forRuleFile(writeRuleFile(*m_dir, QStringLiteral("[Holiday]\r\n")), m_messenger));
    // April 1999 to March 2000: the calendar crosses a year end.
    m_model = CalendarModel();
    m_model.setWeekStart(0);
    m_model.fixPeriod(QDate(1999, 4, 1));
    m_printerSetup = PrinterSetup();
    m_pdfFile = m_dir->filePath(QStringLiteral("calendar.pdf"));
    m_suggested.clear();
    m_statusTexts.clear();
    m_busyAtStatus = 0;
    m_firstMonthShown = 0;
    m_dialogOpenAtFirstMonth = true;
    m_mainWindow = std::make_unique<QWidget>();
    m_mainWindow->show();
}

void TestPrintDialog::cleanup()
{
    m_dialog.reset();
    m_mainWindow.reset();
}

void TestPrintDialog::openDialog()
{
    PrintDialog::Hooks hooks;
    hooks.showStatus = [this](const QString &text) {
        m_statusTexts << text;
        m_busyAtStatus = m_messenger.busyDepth;
    };
    hooks.showFirstMonth = [this] {
        ++m_firstMonthShown;
        m_dialogOpenAtFirstMonth = m_dialog->isVisible();
    };
    hooks.choosePdfFile = [this](QWidget *, const QString &suggested) {
        m_suggested << suggested;
        return m_pdfFile;
    };
    m_dialog = std::make_unique<PrintDialog>(
        m_model, *m_settings, *m_holidays, m_messenger, m_printerSetup, std::move(hooks), m_mainWindow.get());
    m_dialog->show();
}

void TestPrintDialog::click(const QString &name)
{
    auto *button = control<QAbstractButton>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    if (qobject_cast<QRadioButton *>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

void TestPrintDialog::leave(QLineEdit *box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

void TestPrintDialog::setRange(const QString &first, const QString &last)
{
    click(QStringLiteral("Option1(1)"));
    auto *from = control<QLineEdit>(QStringLiteral("Text1(0)"));
    auto *to = control<QLineEdit>(QStringLiteral("Text1(1)"));
    from->setText(first);
    leave(from);
    to->setText(last);
    leave(to);
}

void TestPrintDialog::expectOneErrorAndNoJob(const QString &beginning)
{
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY2(m_messenger.errors.first().startsWith(beginning), qPrintable(m_messenger.errors.first()));
    QVERIFY(!m_dialog->lastJob().printed);
}

void TestPrintDialog::windowAtOpening()
{
    openDialog();
    QCOMPARE(m_dialog->objectName(), QStringLiteral("PIKOPrtDLG"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("ぴこれだの印刷"));
    QCOMPARE(m_dialog->size(), Twips::toPixels(QSize(4785, 1830), m_dialog.get()));
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_dialog->isModal() || m_dialog->windowModality() == Qt::NonModal); // modal through exec()

    QVERIFY(control<QPushButton>(QStringLiteral("Command1(0)"))->isDefault());
    QVERIFY(control<QRadioButton>(QStringLiteral("Option1(0)"))->isChecked());
    QVERIFY(control<QRadioButton>(QStringLiteral("Option1(1)"))->isEnabled());
    for (const QString &name : { QStringLiteral("Text1(0)"), QStringLiteral("Text1(1)") }) {
        QCOMPARE(control<QLineEdit>(name)->text(), QStringLiteral("1"));
        QCOMPARE(control<QLineEdit>(name)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QVERIFY(!control<QLineEdit>(name)->isEnabled());
    }
    QVERIFY(!control<QLabel>(QStringLiteral("Label1(0)"))->isEnabled());
    QVERIFY(!control<QLabel>(QStringLiteral("Label1(1)"))->isEnabled());
    QCOMPARE(control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("1999/4 から 2000/3 まで印刷"));
}

void TestPrintDialog::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("parentName");

    QTest::newRow("OK") << "Command1(0)"
                        << "OK" << QRect(3120, 180, 1515, 315) << "PIKOPrtDLG";
    QTest::newRow("Cancel") << "Command1(1)"
                            << "ｷｬﾝｾﾙ" << QRect(3120, 600, 1515, 315) << "PIKOPrtDLG";
    QTest::newRow("printer set-up") << "Command1(2)"
                                    << "ﾌﾟﾘﾝﾀの設定(&P)" << QRect(3120, 1380, 1515, 315) << "PIKOPrtDLG";
    QTest::newRow("frame") << "Frame1"
                           << "" << QRect(60, 480, 2835, 735) << "PIKOPrtDLG";
    QTest::newRow("first page") << "Text1(0)"
                                << "1" << QRect(120, 300, 375, 270) << "Frame1";
    QTest::newRow("from label") << "Label1(0)"
                                << "ページから" << QRect(480, 360, 855, 255) << "Frame1";
    QTest::newRow("last page") << "Text1(1)"
                               << "1" << QRect(1380, 300, 375, 270) << "Frame1";
    QTest::newRow("to label") << "Label1(1)"
                              << "ページまで" << QRect(1740, 360, 855, 255) << "Frame1";
    QTest::newRow("months") << "Label2"
                            << "1999/4 から 2000/3 まで印刷" << QRect(60, 1380, 2955, 255) << "PIKOPrtDLG";
}

void TestPrintDialog::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, parentName);

    openDialog();
    auto *widget = control<QWidget>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height(), widget));
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), caption);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    else if (auto *box = qobject_cast<QLineEdit *>(widget))
        QCOMPARE(box->text(), caption);
}

void TestPrintDialog::wholeYearLayoutOffersNoRange()
{
    m_settings->save(Keys::Layout, QStringLiteral("2"));
    openDialog();
    QVERIFY(!control<QRadioButton>(QStringLiteral("Option1(1)"))->isEnabled());
    QVERIFY(control<QRadioButton>(QStringLiteral("Option1(0)"))->isChecked());
}

void TestPrintDialog::optionButtonsEnableTheRangeBoxes()
{
    openDialog();
    const QStringList rangeControls { QStringLiteral("Text1(0)"), QStringLiteral("Text1(1)"),
        QStringLiteral("Label1(0)"), QStringLiteral("Label1(1)") };
    auto *option0 = control<QRadioButton>(QStringLiteral("Option1(0)"));
    auto *option1 = control<QRadioButton>(QStringLiteral("Option1(1)"));
    // The title button stands on the frame's edge, over the frame.
    QCOMPARE(option1->parentWidget(), m_dialog.get());
    QVERIFY(option1->geometry().center().y() >= control<QWidget>(QStringLiteral("Frame1"))->geometry().top() - 2);

    click(QStringLiteral("Option1(1)"));
    QVERIFY(option1->isChecked());
    QVERIFY(!option0->isChecked());
    for (const QString &name : rangeControls)
        QVERIFY2(control<QWidget>(name)->isEnabled(), qPrintable(name));
    QCOMPARE(control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("1999/4 から 1999/4 まで印刷"));

    click(QStringLiteral("Option1(0)"));
    for (const QString &name : rangeControls)
        QVERIFY2(!control<QWidget>(name)->isEnabled(), qPrintable(name));
    QCOMPARE(control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("1999/4 から 2000/3 まで印刷"));
}

void TestPrintDialog::monthsLabel_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("range");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("label");

    QTest::newRow("single, all") << "0" << false << ""
                                 << ""
                                 << "1999/4 から 2000/3 まで印刷";
    QTest::newRow("double, all") << "1" << false << ""
                                 << ""
                                 << "1999/4 から 2000/3 まで印刷";
    QTest::newRow("year, all") << "2" << false << ""
                               << ""
                               << "1999/4 から 2000/3 まで印刷";
    QTest::newRow("double, pages 2 to 3") << "1" << true << "2"
                                          << "3"
                                          << "1999/6 から 1999/9 まで印刷";
    QTest::newRow("single, pages 9 to 10, year end") << "0" << true << "9"
                                                     << "10"
                                                     << "1999/12 から 2000/1 まで印刷";
    QTest::newRow("double, page 5, year end") << "1" << true << "5"
                                              << "5"
                                              << "1999/12 から 2000/1 まで印刷";
    QTest::newRow("single, pages 2 to 10") << "0" << true << "2"
                                           << "10"
                                           << "1999/5 から 2000/1 まで印刷";
    // Refused at OK, but the label shows what was typed.
    QTest::newRow("double, pages 2 to 10") << "1" << true << "2"
                                           << "10"
                                           << "1999/6 から 2000/11 まで印刷";
    QTest::newRow("text after the number") << "0" << true << "3x"
                                           << "4 pages"
                                           << "1999/6 から 1999/7 まで印刷";
}

void TestPrintDialog::monthsLabel()
{
    QFETCH(QString, layout);
    QFETCH(bool, range);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, label);

    m_settings->save(Keys::Layout, layout);
    openDialog();
    if (range)
        setRange(first, last);
    QCOMPARE(control<QLabel>(QStringLiteral("Label2"))->text(), label);

    // The same text comes from the choice alone.
    QCOMPARE(monthRangeText(PrintRange::monthsToPrint(m_dialog->choice(), m_model.period())), label);
}

void TestPrintDialog::leavingARangeBoxTidiesIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("2x") << "2x"
                        << "2";
    QTest::newRow("x") << "x"
                       << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("leading blanks") << "  3"
                                    << "3";
    QTest::newRow("fraction") << "1.5"
                              << "1.5";
    QTest::newRow("negative") << "-2"
                              << "-2";
    QTest::newRow("leading zeros") << "007"
                                   << "7";
    QTest::newRow("full-width digits are no number") << "２"
                                                     << "0";
}

void TestPrintDialog::leavingARangeBoxTidiesIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    openDialog();
    click(QStringLiteral("Option1(1)"));
    for (int i = 0; i < 2; ++i) {
        auto *box = control<QLineEdit>(QStringLiteral("Text1(%1)").arg(i));
        box->setText(typed);
        leave(box);
        QCOMPARE(box->text(), shown);
    }
}

void TestPrintDialog::refusedRange_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("double, 2 to 10: six pages") << "1"
                                                << "2"
                                                << "10";
    QTest::newRow("double, 7 to 7") << "1"
                                    << "7"
                                    << "7";
    QTest::newRow("single, 3 to 2") << "0"
                                    << "3"
                                    << "2";
    QTest::newRow("single, 13 to 13") << "0"
                                      << "13"
                                      << "13";
    QTest::newRow("single, 0 to 1") << "0"
                                    << "0"
                                    << "1";
    QTest::newRow("single, x to 2") << "0"
                                    << "x"
                                    << "2";
    QTest::newRow("single, -1 to 2") << "0"
                                     << "-1"
                                     << "2";
    QTest::newRow("single, 1.5 to 2") << "0"
                                      << "1.5"
                                      << "2";
    QTest::newRow("single, 2 to 2.5") << "0"
                                      << "2"
                                      << "2.5";
    QTest::newRow("compared as numbers, 10 to 9") << "0"
                                                  << "10"
                                                  << "9";
}

void TestPrintDialog::refusedRange()
{
    QFETCH(QString, layout);
    QFETCH(QString, first);
    QFETCH(QString, last);

    m_settings->save(Keys::Layout, layout);
    openDialog();
    setRange(first, last);
    click(QStringLiteral("Command1(0)"));

    QCOMPARE(m_messenger.errors, QStringList { QStringLiteral("ページ指定の誤りです。") });
    QCOMPARE(m_messenger.beeps, 1);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), 0);
    QVERIFY(m_suggested.isEmpty());
    QVERIFY(m_statusTexts.isEmpty());
    QCOMPARE(m_messenger.busyCount, 0);
    QVERIFY(!QFile::exists(m_pdfFile));
    // The range stays as typed.
    QCOMPARE(control<QLineEdit>(QStringLiteral("Text1(0)"))->text(), PrintRange::tidyPageText(first));
}

void TestPrintDialog::printedPages_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("range");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The month titles of every page, "|" between them, the first at the top.
    QTest::addColumn<QStringList>("titles");

    QStringList single;
    for (int i = 0; i < 12; ++i) {
        const QDate month = QDate(1999, 4, 1).addMonths(i);
        single << QStringLiteral("%1 %2").arg(month.year()).arg(QLocale(QLocale::English).monthName(month.month()));
    }
    QStringList pairs;
    for (int i = 0; i < 12; i += 2)
        pairs << single.at(i) + QLatin1Char('|') + single.at(i + 1);

    QTest::newRow("single, all: twelve pages") << "0" << false << ""
                                               << "" << single;
    QTest::newRow("double, all: six pages") << "1" << false << ""
                                            << "" << pairs;
    QTest::newRow("year, all: one page") << "2" << false << ""
                                         << "" << QStringList { single.join(QLatin1Char('|')) };
    QTest::newRow("double, pages 2 to 3") << "1" << true << "2"
                                          << "3" << pairs.mid(1, 2);
    QTest::newRow("single, pages 2 to 10: nine pages") << "0" << true << "2"
                                                       << "10" << single.mid(1, 9);
    QTest::newRow("single, December and January") << "0" << true << "9"
                                                  << "10" << QStringList { "1999 December", "2000 January" };
    // A page pair across the year end: December and January share page 5.
    QTest::newRow("double, pages 5 to 6 across the year end")
        << "1" << true << "5"
        << "6" << QStringList { "1999 December|2000 January", "2000 February|2000 March" };
}

void TestPrintDialog::printedPages()
{
    QFETCH(QString, layout);
    QFETCH(bool, range);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, titles);

    m_settings->save(Keys::Layout, layout);
    openDialog();
    if (range)
        setRange(first, last);
    click(QStringLiteral("Command1(0)"));

    QVERIFY2(m_messenger.errors.isEmpty(), qPrintable(m_messenger.errors.join(QLatin1Char('\n'))));
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_dialog->lastJob().printed);
    QCOMPARE(m_dialog->lastJob().pagesDrawn, titles.size());

    const QStringList pages = pageTexts(m_pdfFile);
    QCOMPARE(pages.size(), titles.size());
    for (int i = 0; i < pages.size(); ++i) {
        const QString page = pages.at(i).simplified();
        const QStringList onPage = titles.at(i).split(QLatin1Char('|'));
        QVERIFY2(page.startsWith(onPage.first()), qPrintable(page.left(60)));
        for (const QString &title : onPage)
            QVERIFY2(page.contains(title), qPrintable(title));
    }
    QCOMPARE(m_firstMonthShown, 1);
    QVERIFY(!m_dialogOpenAtFirstMonth);
    QCOMPARE(m_messenger.busyDepth, 0);
}

void TestPrintDialog::statusNamesTheFileWhilePrinting()
{
    openDialog();
    click(QStringLiteral("Command1(0)"));
    QCOMPARE(m_statusTexts, QStringList { m_pdfFile + QStringLiteral("(PDF)で印刷中です。") });
    QVERIFY(m_busyAtStatus > 0);
    QCOMPARE(m_messenger.busyDepth, 0);
    QCOMPARE(m_messenger.busyCount, 1);
    QCOMPARE(m_firstMonthShown, 1);
}

void TestPrintDialog::failureCancelsTheJobAndLeavesNoFile_data()
{
    QTest::addColumn<QByteArray>("earlierFile");

    QTest::newRow("new file") << QByteArray();
    QTest::newRow("earlier file kept as it was") << QByteArray("%PDF-1.4 an earlier calendar");
}

void TestPrintDialog::failureCancelsTheJobAndLeavesNoFile()
{
    QFETCH(QByteArray, earlierFile);

    if (!earlierFile.isEmpty()) {
        QFile file(m_pdfFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlierFile);
    }
    // The grids would have to end above the picture area: no room for a row.
    m_settings->save(Keys::MGBottom, QStringLiteral("200"));
    openDialog();
    click(QStringLiteral("Command1(0)"));

    expectOneErrorAndNoJob(QStringLiteral("この設定では日付欄が作成できません。"));
    QCOMPARE(m_dialog->lastJob().pagesDrawn, 0);
    if (earlierFile.isEmpty()) {
        QVERIFY(!QFile::exists(m_pdfFile));
    } else {
        QFile file(m_pdfFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlierFile);
    }
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.pdf*") }, QDir::Files | QDir::Hidden),
        earlierFile.isEmpty() ? QStringList() : QStringList { QStringLiteral("calendar.pdf") });
    // The dialog closes after a failure too, and the month view shows the first month.
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_firstMonthShown, 1);
    QCOMPARE(m_messenger.busyDepth, 0);
}

void TestPrintDialog::unwritableFileIsAPrinterError()
{
    m_pdfFile = m_dir->filePath(QStringLiteral("no such folder/calendar.pdf"));
    openDialog();
    click(QStringLiteral("Command1(0)"));

    expectOneErrorAndNoJob(QStringLiteral("プリンターエラー"));
    QVERIFY(!QFile::exists(m_pdfFile));
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_messenger.busyDepth, 0);
}

void TestPrintDialog::fullDiskKeepsTheEarlierFile()
{
    SmallFileSystem disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    m_pdfFile = disk.filePath(QStringLiteral("calendar.pdf"));
    QFile earlier(m_pdfFile);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("last year's calendar");
    earlier.close();
    QVERIFY(giveNoisePicturesTo(m_model, QDir(m_dir->path())));
    openDialog();
    click(QStringLiteral("Command1(0)"));

    expectOneErrorAndNoJob(QStringLiteral("プリンターエラー"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("last year's calendar"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "calendar.pdf" });
}

// OK on a queue whose scheduler takes the connection and says nothing: the
// question runs aside, the windows go on drawing under the busy pointer, and
// the job fails with the reason.
void TestPrintDialog::silentSchedulerKeepsTheWindowDrawing()
{
    FakeScheduler scheduler(FakeScheduler::Kind::Mute);
    QVERIFY(scheduler.isListening());
    const CupsServerNamed named(scheduler.socketPath(), "1");
    const BusyClock clock(m_messenger);
    m_printerSetup = PrinterSetup(QStringLiteral("Office"), PrinterSetup::a4Portrait());
    openDialog();
    click(QStringLiteral("Command1(0)"));

    expectOneErrorAndNoJob(QStringLiteral("プリンターエラー\nプリンタの管理プログラムが応答しません\n"));
    QVERIFY(scheduler.connections() >= 1);
    QVERIFY(clock.busyTicks() > 0);
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_messenger.busyDepth, 0);
    QVERIFY(m_suggested.isEmpty());
}

void TestPrintDialog::noFileChosenPrintsNothing()
{
    m_pdfFile.clear();
    openDialog();
    click(QStringLiteral("Command1(0)"));
    QCOMPARE(m_suggested.size(), 1);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_statusTexts.isEmpty());
    QCOMPARE(m_messenger.busyCount, 0);
    QCOMPARE(m_firstMonthShown, 0);
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestPrintDialog::cancelPrintsNothing()
{
    openDialog();
    setRange(QStringLiteral("2"), QStringLiteral("3"));
    click(QStringLiteral("Command1(1)"));
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_suggested.isEmpty());
    QVERIFY(m_statusTexts.isEmpty());
    QCOMPARE(m_firstMonthShown, 0);
    QVERIFY(!QFile::exists(m_pdfFile));
}

void TestPrintDialog::chosenFileIsSuggestedNextTime()
{
    openDialog();
    click(QStringLiteral("Command1(0)"));
    QCOMPARE(m_suggested.size(), 1);
    QVERIFY(m_suggested.first().endsWith(QStringLiteral(".pdf")));
    QCOMPARE(m_printerSetup.lastPdfFile(), m_pdfFile);

    m_pdfFile = m_dir->filePath(QStringLiteral("second.pdf"));
    openDialog();
    click(QStringLiteral("Command1(0)"));
    QCOMPARE(m_suggested.size(), 2);
    QCOMPARE(m_suggested.at(1), m_dir->filePath(QStringLiteral("calendar.pdf")));
    QVERIFY(QFile::exists(m_pdfFile));
}

QTEST_MAIN(TestPrintDialog)

#include "tst_printdialog.moc"
