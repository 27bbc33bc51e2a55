// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "print/monthgridsettings.h"
#include "print/pagesetup.h"
#include "printer/printersetup.h"
#include "tests/boxmessenger.h"
#include "ui/common/twips.h"
#include "ui/common/windowframe.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/monthview.h"
#include "ui/printing/pagesetupdialog.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The digits are full-width characters, because the tests compare the whole message and not just
// its numbers. It belongs to the picture area, whose limits are fixed at 0 and 100; the margin
// messages carry an upper limit worked out from the paper and are spelled out in their own data
// rows.
const QString rangeMessage = QStringLiteral("０以上１００以下の数値を入力してください。");
// The order matters: storedPrintKeys() returns its texts in this order, and callers take the first
// four as the margins top, bottom, left and right, followed by picture area and layout.
const char *const printKeys[] = { "MGTop", "MGBottom", "MGLeft", "MGRight", "PicArea", "Layout" };

QPageLayout a4(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF());
}
} // namespace

// Drives the page setup dialog through its real widgets, found by object name, and watches it from
// three sides: the texts in the boxes, the PageParameters worked out from them, and the Print keys
// in a settings file. The usual path is to prepare the settings or printer, call openDialog(),
// then activate() if focus matters, edit, and wait for a drawing by its count. Messages go to
// m_messenger, which records them for comparison.
class TestPageSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every test function and around every data row of
    // one, so no row sees the settings, messages or printer of the row before.
    void init();
    void cleanup();

    void openingWithTheDefaults();
    void controlsAtTheirPlaces();
    // A slot named like a test with _data added fills the table for that test, which then runs
    // once per row.
    void badStoredValuesOpenWithoutHarm_data();
    void badStoredValuesOpenWithoutHarm();
    void marginFocusShowsTheBareNumber();
    void unchangedMarginDoesNotRedraw();
    void changedMarginRedrawsWithTheNewNumber();
    void emptyMarginBecomesZero();
    void pictureAreaRange_data();
    void pictureAreaRange();
    void marginsStayWithinThePaper_data();
    void marginsStayWithinThePaper();
    void enterOnOkChecksThePictureArea();
    void everyLeaveAfterARefusalIsChecked_data();
    void everyLeaveAfterARefusalIsChecked();
    void layoutClickRelaysOut();
    void minimumOuterSize_data();
    void minimumOuterSize();
    void controlColumnFollowsTheRightEdge();
    void landscapePaperFollowsTheWidth();
    void landscapeInAWideShortWindowStaysInside();
    void controlColumnKeepsItsBackground();
    void aRunOfRelayoutsDrawsOnce();
    void refusalIsShownOnceForTheSameSettings();
    void closingWithinTheWaitDrawsNothing_data();
    void closingWithinTheWaitDrawsNothing();
    void okStoresTheSixKeysAsTyped();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void contentStaysOnThePage_data();
    void contentStaysOnThePage();
    void helpOpensContextThree();
    void menuOpensTheWindowOnTheSelectedMonth();
    void noClosingWhileThePreviewIsDrawn();
    void printReadsTheTypedTextsAsThePreview_data();
    void printReadsTheTypedTextsAsThePreview();

private:
    void openDialog(bool show = true);
    void waitForDrawing(int count);
    void activate();
    // The search goes through all descendants, so the margin boxes inside Frame1 are found as well
    // as PicArea. The result is null when no line edit has that name.
    QLineEdit *box(const QString &name) const { return m_dialog->findChild<QLineEdit *>(name); }
    QRadioButton *layout(int i) const
    {
        // The index is part of the object name, so layout(2) looks for "Layout(2)". The same
        // pattern names the margin boxes and their labels.
        return m_dialog->findChild<QRadioButton *>(QStringLiteral("Layout(%1)").arg(i));
    }
    QPushButton *button(const QString &name) const { return m_dialog->findChild<QPushButton *>(name); }
    QTimer *timer() const { return m_dialog->findChild<QTimer *>(QStringLiteral("Timer1")); }
    QStringList storedPrintKeys() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<HolidayClass> m_holidays;
    std::unique_ptr<PrinterSetup> m_printer;
    // The model, the messenger and the help list are declared after this and would be destroyed
    // before it. cleanup() therefore resets the dialog while everything handed to it is still
    // alive.
    std::unique_ptr<PageSetupDialog> m_dialog;
    CalendarModel m_model;
    BoxMessenger m_messenger;
    QList<int> m_helpContexts;
};

void TestPageSetup::initTestCase()
{
    // Fixes the default locale, so that texts made or read through it do not depend on the
    // machine. It is set along with the fonts before the first window is made, since the measured
    // positions and sizes need the same surroundings in each test.
    QLocale::setDefault(QLocale::c());
    installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
}

void TestPageSetup::init()
{
    // A new directory for each run keeps the settings file and the holiday file apart from those
    // of earlier tests.
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    // The expected starting state of most tests comes from here: the four margins at 20, the
    // picture area at 50 and layout 0.
    m_settings->writeFirstRunDefaults(100, 100);
    // PIKO_SOURCE_DIR has to be set in the environment to the source tree. If the copy fails,
    // init() fails and Qt Test skips the test function. The file must be in place before
    // HolidayClass is given the directory below.
    QVERIFY(QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        m_dir->filePath(QStringLiteral("Holiday.ini"))));
    // Assigning a fresh object clears the counters and recorded texts but keeps the messenger at
    // the same address, so references taken to it stay valid.
    m_messenger = BoxMessenger();
    m_holidays = std::make_unique<HolidayClass>(m_dir->path(), m_messenger);
    m_model = CalendarModel();
    m_model.setWeekStart(0);
    // The period starts in April 2026, so month index 0 is April and index 2 is June, the month
    // openDialog() shows. noClosingWhileThePreviewIsDrawn() relies on this when it sets a picture
    // for month(2).
    m_model.fixPeriod(QDate(2026, 4, 1));
    // Made anew each time, so landscape paper chosen in one test does not carry over to the next.
    m_printer = std::make_unique<PrinterSetup>();
    m_helpContexts.clear();
}

void TestPageSetup::cleanup()
{
    // The dialog goes first because it was built on the other objects, and the directory last
    // because its destructor removes the files the others were using.
    m_dialog.reset();
    m_holidays.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestPageSetup::openDialog(bool show)
{
    // The dialog takes its starting texts and paper from the fixture as it is now, so a test that
    // needs other settings or another printer must change them before this call. The callback
    // records the help contexts asked for.
    m_dialog = std::make_unique<PageSetupDialog>(*m_settings, m_model, *m_holidays, m_messenger, *m_printer,
        QDate(2026, 6, 1), [this](int context) { m_helpContexts << context; });
    if (show) {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
}

void TestPageSetup::waitForDrawing(int count)
{
    // The count is the total since the dialog was created, not the number of further drawings. It
    // must match exactly: a dialog that draws once too often passes the number and the wait runs
    // out after 5 seconds. The event loop runs meanwhile, which lets the dialog's timer fire.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->drawingCount(), count, 5000);
}

void TestPageSetup::activate()
{
    // Moving the focus with setFocus() only sends focus events to the boxes while their window is
    // the active one. Tests that depend on a box being entered or left call this first.
    QApplication::setActiveWindow(m_dialog.get());
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

QStringList TestPageSetup::storedPrintKeys() const
{
    QStringList texts;
    for (const char *key : printKeys) {
        const QString name = QString::fromLatin1(key);
        // A key that is absent gets its own marker instead of whatever getSetting() would give for
        // it. Comparing two of these lists thus also shows a key that was created in between.
        texts << (m_settings->contains(QStringLiteral("Print"), name)
                ? m_settings->getSetting(QStringLiteral("Print"), name)
                : QStringLiteral("<missing>"));
    }
    return texts;
}

void TestPageSetup::openingWithTheDefaults()
{
    openDialog();
    QCOMPARE(m_dialog->objectName(), QStringLiteral("PIKOPRE"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("ぴこれだのページ設定"));
    QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(m_dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The settings hold bare numbers and the dialog adds the unit for display: a stored "20" is
    // shown as "20mm" and "50" as "50%".
    for (int i = 0; i < 4; ++i)
        QCOMPARE(box(QStringLiteral("Yohaku(%1)").arg(i))->text(), QStringLiteral("20mm"));
    QCOMPARE(box(QStringLiteral("PicArea"))->text(), QStringLiteral("50%"));
    QVERIFY(layout(0)->isChecked());
    // In a button's text "&&" stands for one visible ampersand; a single one would mark a shortcut
    // key.
    QCOMPARE(layout(0)->text(), QStringLiteral("画像&&Single"));
    // The content follows the wait, not the opening.
    QCOMPARE(m_dialog->drawingCount(), 0);
    QVERIFY(timer()->isActive());
    QCOMPARE(timer()->interval(), 500);
    QVERIFY(timer()->isSingleShot());
    waitForDrawing(1);
    QVERIFY(!timer()->isActive());
    // One drawing makes one busy period, and a depth of 0 afterwards shows that it was ended
    // again.
    QCOMPARE(m_messenger.busyCount, 1);
    QCOMPARE(m_messenger.busyDepth, 0);
    const PageParameters &params = m_dialog->pageParameters();
    QCOMPARE(params.month, QDate(2026, 6, 1));
    // The casts are needed because QCOMPARE wants both sides to have the same type, and the
    // parameters hold 16-bit integers and floats.
    QCOMPARE(params.marginTop, qint16(20));
    QCOMPARE(params.marginRight, qint16(20));
    QCOMPARE(params.pictureArea, qint16(50));
    QCOMPARE(params.layout, qint16(0));
    QCOMPARE(params.paperWidth, float(m_printer->paperSizeTwips().width()));
    QCOMPARE(params.surfaceHeight, float(m_dialog->previewPageTwips().height()));
    // The grid drew something dark on the white page.
    const QImage image = m_dialog->keptImage();
    // The page rectangle is in logical pixels while the image is stored in device pixels, so each
    // coordinate is multiplied by the ratio before a pixel is read. At a ratio of 2, logical
    // column 50 is read at image column 100.
    const qreal ratio = image.devicePixelRatio();
    const QRect page = m_dialog->previewPagePixels();
    int dark = 0;
    // Only the lower half of the page is scanned, and the outermost pixels are left out so that a
    // line along the page's edge cannot count as content. Each pixel with a grey value below 128
    // adds one.
    for (int y = page.center().y(); y < page.bottom() - 2; ++y)
        for (int x = page.left() + 2; x < page.right() - 2; ++x)
            dark += qGray(image.pixel(int(x * ratio), int(y * ratio))) < 128;
    QVERIFY(dark > 20);
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestPageSetup::controlsAtTheirPlaces()
{
    openDialog();
    const struct
    {
        const char *name;
        const char *caption;
        int top;
    } controls[] = {
        { "Command1", "プリンタの設定(&P)", 180 },
        { "Command4", "ヘルプ(&H)", 4320 },
        { "Command2", "OK", 4800 },
        { "Command3", "ｷｬﾝｾﾙ", 4800 },
    };
    for (const auto &control : controls) {
        QPushButton *b = button(QString::fromLatin1(control.name));
        QVERIFY2(b, control.name);
        QCOMPARE(b->text(), QString::fromUtf8(control.caption));
        // The places are given in twips and converted with the dialog's own resolution, so the
        // check holds at other screen resolutions too.
        QCOMPARE(b->y(), Twips::toPixelsY(control.top, m_dialog.get()));
    }
    // OK is the default while no other button has the focus.
    activate();
    box(QStringLiteral("PicArea"))->setFocus(Qt::TabFocusReason);
    QVERIFY(button(QStringLiteral("Command2"))->isDefault());
    QCOMPARE(m_dialog->findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("余白"));
    QCOMPARE(m_dialog->findChild<QGroupBox *>(QStringLiteral("Frame2"))->title(), QStringLiteral("レイアウト"));
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("画像エリア"));
    // This is the index order of the margin boxes throughout: 0 is top, 1 bottom, 2 left and 3
    // right.
    const QStringList sides
        = { QStringLiteral("上"), QStringLiteral("下"), QStringLiteral("左"), QStringLiteral("右") };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("Label1(%1)").arg(i))->text(), sides[i]);
        QLineEdit *margin = box(QStringLiteral("Yohaku(%1)").arg(i));
        QCOMPARE(margin->parentWidget()->objectName(), QStringLiteral("Frame1"));
        QCOMPARE(margin->alignment(), Qt::AlignCenter);
    }
    QCOMPARE(layout(1)->text(), QStringLiteral("画像&&Double"));
    QCOMPARE(layout(2)->text(), QStringLiteral("画像&&3×4"));
    // The column stands 1815 twips in from the outer right edge, Cancel 840 and PicArea 900 beyond it.
    const int left = button(QStringLiteral("Command1"))->x();
    for (const char *name : { "Frame1", "Frame2", "Label2", "Command2", "Command4" })
        QCOMPARE(m_dialog->findChild<QWidget *>(QString::fromLatin1(name))->x(), left);
    // The column is measured from the outer window width, frame included, and not from the client
    // area. At 96 dpi a pixel is 15 twips, so the column starts 121 pixels in from the outer edge,
    // Cancel 65 and PicArea 61.
    const double outer = WindowFrame::outerSizePixels(m_dialog.get()).width() * Twips::perPixelX(m_dialog.get());
    QCOMPARE(left, Twips::toPixelsX(std::lround(outer) - 1815, m_dialog.get()));
    QCOMPARE(
        button(QStringLiteral("Command3"))->x(), Twips::toPixelsX(std::lround(outer) - 1815 + 840, m_dialog.get()));
    QCOMPARE(box(QStringLiteral("PicArea"))->x(), Twips::toPixelsX(std::lround(outer) - 1815 + 900, m_dialog.get()));
}

// The first three columns are stored in the settings file, the next three are what the dialog must
// show for them, and the last two are the numbers it must compute with. Shown text and used number
// can differ, as in the row with texts that are no numbers.
void TestPageSetup::badStoredValuesOpenWithoutHarm_data()
{
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("pictureArea");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("shownMargin");
    QTest::addColumn<QString>("shownPictureArea");
    QTest::addColumn<int>("chosenLayout");
    QTest::addColumn<int>("marginUsed");
    QTest::addColumn<int>("pictureAreaUsed");
    // "<missing>" removes the key: it reads as its first-run value, as on paper.
    QTest::newRow("missing keys") << "<missing>"
                                  << "<missing>"
                                  << "<missing>"
                                  << "20mm"
                                  << "50%" << 0 << 20 << 50;
    // The valid layouts are 0 to 2. This row, the negative one and the one with text all fall back
    // to 0, while "2" is taken as it is.
    QTest::newRow("layout outside the range") << "20"
                                              << "50"
                                              << "7"
                                              << "20mm"
                                              << "50%" << 0 << 20 << 50;
    QTest::newRow("negative layout") << "20"
                                     << "50"
                                     << "-1"
                                     << "20mm"
                                     << "50%" << 0 << 20 << 50;
    QTest::newRow("layout as text") << "20"
                                    << "50"
                                    << "two"
                                    << "20mm"
                                    << "50%" << 0 << 20 << 50;
    QTest::newRow("last layout") << "20"
                                 << "50"
                                 << "2"
                                 << "20mm"
                                 << "50%" << 2 << 20 << 50;
    // The boxes show the stored text with its unit added, although it counts as 0 in the
    // calculation. The layout is read on its own and is still taken.
    QTest::newRow("texts that are no numbers") << "abc"
                                               << "x"
                                               << "1"
                                               << "abcmm"
                                               << "x%" << 1 << 0 << 0;
    // Stored values are not limited to the paper on opening: 30000 fits the 16-bit margin and
    // arrives there unchanged, as do the -40 and 150 of the next row.
    QTest::newRow("huge margins") << "30000"
                                  << "50"
                                  << "0"
                                  << "30000mm"
                                  << "50%" << 0 << 30000 << 50;
    QTest::newRow("negative margins") << "-40"
                                      << "150"
                                      << "1"
                                      << "-40mm"
                                      << "150%" << 1 << -40 << 150;
}

void TestPageSetup::badStoredValuesOpenWithoutHarm()
{
    QFETCH(QString, margin);
    QFETCH(QString, pictureArea);
    QFETCH(QString, layout);
    const QString missing = QStringLiteral("<missing>");
    // Writes to the settings file directly, past SettingsStore, so that a key can be removed or
    // given any text. The part of the key before the slash is the section in the file.
    QSettings ini(m_settings->fileName(), QSettings::IniFormat);
    const auto store = [&](const QString &key, const QString &text) {
        if (text == missing)
            ini.remove(QStringLiteral("Print/") + key);
        else
            ini.setValue(QStringLiteral("Print/") + key, text);
    };
    for (const char *key : { "MGTop", "MGBottom", "MGLeft", "MGRight" })
        store(QString::fromLatin1(key), margin);
    store(QStringLiteral("PicArea"), pictureArea);
    store(QStringLiteral("Layout"), layout);
    // The changes must be on disk before the store is opened again on the same file, and that must
    // happen before the dialog reads it.
    ini.sync();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));

    openDialog();
    QFETCH(QString, shownMargin);
    QFETCH(QString, shownPictureArea);
    QFETCH(int, chosenLayout);
    QFETCH(int, marginUsed);
    QFETCH(int, pictureAreaUsed);
    QCOMPARE(box(QStringLiteral("Yohaku(0)"))->text(), shownMargin);
    QCOMPARE(box(QStringLiteral("PicArea"))->text(), shownPictureArea);
    // The fetched column named layout hides the member function here, hence the explicit this.
    QVERIFY(this->layout(chosenLayout)->isChecked());
    // Also shows that a drawing with these values comes to its end; the busy depth below must then
    // be back at 0.
    waitForDrawing(1);
    QCOMPARE(int(m_dialog->pageParameters().marginLeft), marginUsed);
    QCOMPARE(int(m_dialog->pageParameters().pictureArea), pictureAreaUsed);
    QCOMPARE(int(m_dialog->pageParameters().layout), chosenLayout);
    QCOMPARE(m_messenger.busyDepth, 0);
    QVERIFY(m_dialog->isVisible());
}

void TestPageSetup::marginFocusShowsTheBareNumber()
{
    openDialog();
    activate();
    QLineEdit *top = box(QStringLiteral("Yohaku(0)"));
    // Entering a margin box strips the unit for editing and leaving it adds the unit again: "20mm"
    // becomes "20" and then "20mm". The other boxes keep theirs.
    top->setFocus(Qt::TabFocusReason);
    QCOMPARE(top->text(), QStringLiteral("20"));
    QCOMPARE(box(QStringLiteral("Yohaku(1)"))->text(), QStringLiteral("20mm"));
    box(QStringLiteral("Yohaku(1)"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(top->text(), QStringLiteral("20mm"));
    QCOMPARE(box(QStringLiteral("Yohaku(1)"))->text(), QStringLiteral("20"));
    // Leaving the window keeps the box as it is, focus and all.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(box(QStringLiteral("Yohaku(1)"))->text(), QStringLiteral("20"));
}

void TestPageSetup::unchangedMarginDoesNotRedraw()
{
    openDialog();
    waitForDrawing(1);
    activate();
    box(QStringLiteral("Yohaku(2)"))->setFocus(Qt::TabFocusReason);
    // Giving OK the focus does not press it; it is just a place outside the boxes, used to make
    // the margin box lose the focus.
    button(QStringLiteral("Command2"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(box(QStringLiteral("Yohaku(2)"))->text(), QStringLiteral("20mm"));
    QVERIFY(!timer()->isActive());
    // 700 ms is longer than the timer's 500 ms, so a drawing that had been started by mistake
    // would have been counted by now.
    QTest::qWait(700);
    QCOMPARE(m_dialog->drawingCount(), 1);
}

void TestPageSetup::changedMarginRedrawsWithTheNewNumber()
{
    openDialog();
    waitForDrawing(1);
    activate();
    QLineEdit *left = box(QStringLiteral("Yohaku(2)"));
    left->setFocus(Qt::TabFocusReason);
    left->setText(QStringLiteral("15"));
    button(QStringLiteral("Command2"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(left->text(), QStringLiteral("15mm"));
    QVERIFY(timer()->isActive());
    // The parameters already hold the new number when the focus has left the box, before the
    // delayed drawing. Only the picture waits for the timer.
    QCOMPARE(int(m_dialog->pageParameters().marginLeft), 15);
    waitForDrawing(2);
}

void TestPageSetup::emptyMarginBecomesZero()
{
    openDialog();
    activate();
    QLineEdit *bottom = box(QStringLiteral("Yohaku(1)"));
    bottom->setFocus(Qt::TabFocusReason);
    bottom->clear();
    box(QStringLiteral("PicArea"))->setFocus(Qt::TabFocusReason);
    // An empty box is not refused: it is filled with 0 and gets its unit like a typed number.
    QCOMPARE(bottom->text(), QStringLiteral("0mm"));
    QCOMPARE(int(m_dialog->pageParameters().marginBottom), 0);
}

// Both ends of the range are accepted, and the check applies to the text as typed while the box
// has the focus, where the unit is not part of it.
void TestPageSetup::pictureAreaRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("empty is 0") << "" << true;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("fraction inside") << "33.5" << true;
    QTest::newRow("101") << "101" << false;
    QTest::newRow("-1") << "-1" << false;
    // The fraction must be part of the comparison: cut down to a whole number first, 100.01 would
    // be 100 and pass.
    QTest::newRow("just above 100") << "100.01" << false;
    QTest::newRow("not a number") << "abc" << false;
    QTest::newRow("with its unit typed") << "40%" << false;
    // "nan" can be read as a floating-point value, and comparisons with it are false. A check
    // written as below 0 or above 100 would let it through.
    QTest::newRow("not finite") << "nan" << false;
}

void TestPageSetup::pictureAreaRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    openDialog();
    activate();
    QLineEdit *area = box(QStringLiteral("PicArea"));
    area->setFocus(Qt::TabFocusReason);
    QCOMPARE(area->text(), QStringLiteral("50"));
    area->setText(typed);
    const int beeps = m_messenger.beeps;
    box(QStringLiteral("Yohaku(0)"))->setFocus(Qt::TabFocusReason);
    if (accepted) {
        QCOMPARE(area->text(), (typed.isEmpty() ? QStringLiteral("0") : typed) + QStringLiteral("%"));
        QVERIFY(m_messenger.informations.isEmpty());
        // The same conversion as in SettingText is used for the expected number, so the row with
        // 33.5 does not fix here how a fraction becomes a whole number.
        QCOMPARE(int(m_dialog->pageParameters().pictureArea), int(SettingText::typedWholeNumber(typed)));
    } else {
        QCOMPARE(m_messenger.informations, QStringList { rangeMessage });
        QCOMPARE(m_messenger.captions.last(), QStringLiteral("確認"));
        QCOMPARE(m_messenger.beeps, beeps + 1);
        // A refusal puts back the last accepted number, without its unit because the box is being
        // edited again.
        QCOMPARE(area->text(), QStringLiteral("50"));
        // The focus does not have to be back at once, so this runs the event loop until it is.
        QTRY_COMPARE(QApplication::focusWidget(), area);
        QCOMPARE(box(QStringLiteral("Yohaku(0)"))->text(), QStringLiteral("20mm"));
    }
}

void TestPageSetup::marginsStayWithinThePaper_data()
{
    // The largest margin is the paper's side less the opposite margin less 1 mm. Upright that
    // gives 297 - 20 - 1 = 276 for top and bottom and 210 - 20 - 1 = 189 for left and right. In
    // landscape the sides swap, so left may be 276 while top stops at 189.
    QTest::addColumn<QString>("margin");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("typed");
    // The message for a refusal, empty when the text is taken.
    QTest::addColumn<QString>("message");
    // A4 is 210 × 297 mm; the other margins are 20 mm, and a millimetre stays between.
    QTest::newRow("top up to the bottom margin") << "Yohaku(0)" << false << "276"
                                                 << "";
    QTest::newRow("top into the bottom margin") << "Yohaku(0)" << false << "277"
                                                << "０以上２７６以下の数値を入力してください。";
    // This number does not fit in 32 bits; it must be refused like any other that is too large,
    // and not wrap around into the accepted range.
    QTest::newRow("bottom eleven digits") << "Yohaku(1)" << false << "99999999999"
                                          << "０以上２７６以下の数値を入力してください。";
    QTest::newRow("left up to the right margin") << "Yohaku(2)" << false << "189"
                                                 << "";
    QTest::newRow("right into the left margin") << "Yohaku(3)" << false << "190"
                                                << "０以上１８９以下の数値を入力してください。";
    QTest::newRow("landscape left up to the right margin") << "Yohaku(2)" << true << "276"
                                                           << "";
    QTest::newRow("landscape top into the bottom margin") << "Yohaku(0)" << true << "190"
                                                          << "０以上１８９以下の数値を入力してください。";
    // A number below the range gets the same message as one above it, with the upper limit for
    // this box.
    QTest::newRow("negative") << "Yohaku(0)" << false << "-1"
                              << "０以上２７６以下の数値を入力してください。";
    QTest::newRow("0") << "Yohaku(3)" << false << "0"
                       << "";
}

void TestPageSetup::marginsStayWithinThePaper()
{
    QFETCH(QString, margin);
    QFETCH(bool, landscape);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    if (landscape)
        m_printer->choose(QString(), QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    openDialog();
    activate();
    QLineEdit *edited = box(margin);
    edited->setFocus(Qt::TabFocusReason);
    edited->setText(typed);
    const int beeps = m_messenger.beeps;
    box(QStringLiteral("PicArea"))->setFocus(Qt::TabFocusReason);
    if (message.isEmpty()) {
        QCOMPARE(edited->text(), typed + QStringLiteral("mm"));
        QVERIFY(m_messenger.informations.isEmpty());
        // What follows applies to refused texts only.
        return;
    }
    QCOMPARE(m_messenger.informations, QStringList { message });
    QCOMPARE(m_messenger.captions.last(), QStringLiteral("確認"));
    QCOMPARE(m_messenger.beeps, beeps + 1);
    QTRY_COMPARE(QApplication::focusWidget(), edited);
    QCOMPARE(edited->text(), QStringLiteral("20"));
    // Enter on OK checks the box too: nothing out of range is stored, and every later print would fail.
    edited->setText(typed);
    // Return presses the default button while the focus stays in the box, so the check made on
    // leaving does not run. OK has to make its own, and the second message shows that it does.
    QTest::keyClick(edited, Qt::Key_Return);
    QCOMPARE(m_messenger.informations.size(), 2);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(storedPrintKeys().mid(0, 4), QStringList({ "20", "20", "20", "20" }));
}

void TestPageSetup::enterOnOkChecksThePictureArea()
{
    openDialog();
    activate();
    QLineEdit *area = box(QStringLiteral("PicArea"));
    area->setFocus(Qt::TabFocusReason);
    area->setText(QStringLiteral("120"));
    QTest::keyClick(area, Qt::Key_Return);
    QCOMPARE(m_messenger.informations, QStringList { rangeMessage });
    QVERIFY(m_dialog->isVisible());
    // The stored value is still the first-run one: a refused OK neither stores nor closes.
    QCOMPARE(m_settings->getSetting(QStringLiteral("Print"), QStringLiteral("PicArea")), QStringLiteral("50"));
    area->setText(QStringLiteral("30"));
    QTest::keyClick(area, Qt::Key_Return);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_settings->getSetting(QStringLiteral("Print"), QStringLiteral("PicArea")), QStringLiteral("30"));
}

void TestPageSetup::everyLeaveAfterARefusalIsChecked_data()
{
    QTest::addColumn<QString>("second");
    // The second text is wrong as well, once above and once below the range, to show that one
    // refusal does not switch off the next check.
    QTest::newRow("200") << "200";
    QTest::newRow("-1") << "-1";
}

void TestPageSetup::everyLeaveAfterARefusalIsChecked()
{
    QFETCH(QString, second);
    openDialog();
    activate();
    QLineEdit *area = box(QStringLiteral("PicArea"));
    area->setFocus(Qt::TabFocusReason);
    area->setText(QStringLiteral("101"));
    box(QStringLiteral("Yohaku(0)"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_messenger.informations.size(), 1);
    // The focus comes back with the window's activation, after the message.
    QTRY_COMPARE(QApplication::focusWidget(), area);
    QCOMPARE(area->text(), QStringLiteral("50"));
    area->setText(second);
    box(QStringLiteral("Yohaku(0)"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_messenger.informations.size(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), area);
    QCOMPARE(area->text(), QStringLiteral("50"));
    area->setText(QStringLiteral("40"));
    box(QStringLiteral("Yohaku(0)"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_messenger.informations.size(), 2);
    QCOMPARE(area->text(), QStringLiteral("40%"));
    // The third text was accepted, so the focus stayed on the margin box, which therefore shows
    // its number without the unit.
    QCOMPARE(box(QStringLiteral("Yohaku(0)"))->text(), QStringLiteral("20"));
    QTest::mouseClick(button(QStringLiteral("Command2")), Qt::LeftButton);
    QCOMPARE(m_settings->getSetting(QStringLiteral("Print"), QStringLiteral("PicArea")), QStringLiteral("40"));
}

void TestPageSetup::layoutClickRelaysOut()
{
    openDialog();
    waitForDrawing(1);
    QTest::mouseClick(layout(2), Qt::LeftButton);
    QVERIFY(layout(2)->isChecked());
    QVERIFY(timer()->isActive());
    // The choice is in the parameters right after the click, while its drawing still waits for the
    // timer.
    QCOMPARE(int(m_dialog->pageParameters().layout), 2);
    waitForDrawing(2);
}

void TestPageSetup::minimumOuterSize_data()
{
    QTest::addColumn<QSize>("asked");
    // resize() sets the client size, while the minimum of 3435 by 5610 twips applies to the window
    // with its frame. At 96 dpi that minimum is 229 by 374 pixels.
    QTest::newRow("too narrow") << QSize(60, 600);
    QTest::newRow("too low") << QSize(600, 60);
    QTest::newRow("both") << QSize(10, 10);
}

void TestPageSetup::minimumOuterSize()
{
    QFETCH(QSize, asked);
    openDialog();
    m_dialog->resize(asked);
    QApplication::processEvents();
    const QSize outer = WindowFrame::outerSizePixels(m_dialog.get());
    // Half a twip is allowed for the conversion between pixels and twips.
    QVERIFY(outer.width() * Twips::perPixelX(m_dialog.get()) >= 3435 - 0.5);
    QVERIFY(outer.height() * Twips::perPixelY(m_dialog.get()) >= 5610 - 0.5);
    // No larger than needed in the direction that was too small.
    if (asked.width() < 100)
        QVERIFY(outer.width() * Twips::perPixelX(m_dialog.get()) < 3435 + Twips::perPixelX(m_dialog.get()));
}

void TestPageSetup::controlColumnFollowsTheRightEdge()
{
    openDialog();
    const QPoint before = button(QStringLiteral("Command1"))->pos();
    m_dialog->resize(m_dialog->width() + 200, m_dialog->height() + 100);
    QApplication::processEvents();
    // The column moves by the full added width and not at all with the height.
    QCOMPARE(button(QStringLiteral("Command1"))->pos(), before + QPoint(200, 0));
    QCOMPARE(button(QStringLiteral("Command3"))->x(), before.x() + 200 + Twips::toPixelsX(840, m_dialog.get()));
    // The portrait page grew with the height only.
    const QRectF page = m_dialog->previewPageTwips();
    QCOMPARE(page.topLeft(), QPointF(240, 240));
    const double outerHeight = WindowFrame::outerSizePixels(m_dialog.get()).height() * Twips::perPixelY(m_dialog.get());
    const double caption = WindowFrame::captionHeightPixels(m_dialog.get()) * Twips::perPixelY(m_dialog.get());
    // Upright paper is fitted to the height: the outer height less the caption and less 480 twips,
    // which is the 240 above the page and as much again below.
    QVERIFY(qAbs(page.height() - (outerHeight - 480 - caption)) < 0.01);
}

void TestPageSetup::landscapePaperFollowsTheWidth()
{
    // The printer is replaced before the dialog is opened, which is built on the paper of the
    // printer it is given.
    m_printer = std::make_unique<PrinterSetup>(QString(), a4(QPageLayout::Landscape));
    openDialog();
    const QRectF page = m_dialog->previewPageTwips();
    const double outerWidth = WindowFrame::outerSizePixels(m_dialog.get()).width() * Twips::perPixelX(m_dialog.get());
    QVERIFY(page.width() > page.height());
    // Landscape paper is fitted to the width. The 2295 twips are the 1815 of the control column
    // plus 240 on either side of the page, and the height follows from the paper's proportions.
    QVERIFY(qAbs(page.width() - (outerWidth - 2295)) < 0.01);
    const QSizeF paper = m_printer->paperSizeTwips();
    QVERIFY(qAbs(page.height() - page.width() * paper.height() / paper.width()) < 0.01);
    m_dialog->resize(m_dialog->width(), m_dialog->height() + 150);
    QApplication::processEvents();
    // The added height changes nothing, because the width sets the size of the page here.
    QCOMPARE(m_dialog->previewPageTwips(), page);
}

void TestPageSetup::landscapeInAWideShortWindowStaysInside()
{
    m_printer = std::make_unique<PrinterSetup>(QString(), a4(QPageLayout::Landscape));
    openDialog();
    // The width alone would give far too large a page: at 96 dpi 1200 pixels are 18000 twips, less
    // 2295 leaves 15705, and the matching A4 height of about 11100 is twice the 5400 twips of the
    // client area. The height has to limit the page as well.
    m_dialog->resize(1200, 360);
    QApplication::processEvents();
    const QRectF page = m_dialog->previewPageTwips();
    const QSize client = m_dialog->size();
    QVERIFY(page.width() > page.height());
    QVERIFY2(page.bottom() <= client.height() * Twips::perPixelY(m_dialog.get()) + 0.01,
        qPrintable(QStringLiteral("%1 below %2").arg(page.bottom()).arg(client.height())));
    QVERIFY(page.right() < button(QStringLiteral("Command1"))->x() * Twips::perPixelX(m_dialog.get()));
    const QSizeF paper = m_printer->paperSizeTwips();
    // A page limited by the height must shrink in both directions and keep the shape of the paper.
    QVERIFY(qAbs(page.width() / page.height() - paper.width() / paper.height()) < 0.001);
}

void TestPageSetup::controlColumnKeepsItsBackground()
{
    // At the smallest width the portrait page reaches under the control column.
    openDialog();
    // A width of 1 is raised to the minimum, while the height stays and keeps the upright page at
    // its size.
    m_dialog->resize(1, m_dialog->height());
    QApplication::processEvents();
    const int column = button(QStringLiteral("Command1"))->x();
    // Makes sure that the page really reaches under the column; without that the pixel loop below
    // would prove nothing.
    QVERIFY(m_dialog->previewPagePixels().right() > column);
    waitForDrawing(1);
    const QImage kept = m_dialog->keptImage();
    const QRgb background = m_dialog->palette().color(QPalette::Window).rgb();
    // Rounded up to the first device pixel that lies wholly in the column: at a ratio of 1.5,
    // column 101 begins at 151.5 and the scan at 152.
    const int from = qCeil(column * kept.devicePixelRatio());
    for (int y = 0; y < kept.height(); ++y)
        for (int x = from; x < kept.width(); ++x)
            if (kept.pixel(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("the preview shows under the column at %1,%2").arg(x).arg(y)));
}

void TestPageSetup::refusalIsShownOnceForTheSameSettings()
{
    // A bottom margin that leaves the grid no room.
    m_settings->save(Keys::MGBottom, QStringLiteral("140"));
    openDialog();
    waitForDrawing(1);
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY(m_messenger.errors[0].startsWith(QStringLiteral("この設定では日付欄が作成できません。")));
    // Re-layouts without a change of setting draw again, silently.
    m_dialog->resize(m_dialog->width() + 40, m_dialog->height() + 20);
    waitForDrawing(2);
    // This layout is already chosen, so the click starts another drawing with the settings
    // unchanged.
    layout(0)->click();
    waitForDrawing(3);
    QCOMPARE(m_messenger.errors.size(), 1);
    // Another setting that is refused too is told again.
    activate();
    QLineEdit *bottom = box(QStringLiteral("Yohaku(1)"));
    bottom->setFocus(Qt::TabFocusReason);
    bottom->setText(QStringLiteral("150"));
    button(QStringLiteral("Command2"))->setFocus(Qt::TabFocusReason);
    waitForDrawing(4);
    QCOMPARE(m_messenger.errors.size(), 2);
    // Back to one that draws, then to the first refused one: told once more.
    bottom->setFocus(Qt::TabFocusReason);
    bottom->setText(QStringLiteral("20"));
    button(QStringLiteral("Command2"))->setFocus(Qt::TabFocusReason);
    // The drawing with 20 succeeds and ends the silence about 140. The errors number 1 after the
    // first three drawings, 2 after the fourth and 3 after the sixth.
    waitForDrawing(5);
    bottom->setFocus(Qt::TabFocusReason);
    bottom->setText(QStringLiteral("140"));
    button(QStringLiteral("Command2"))->setFocus(Qt::TabFocusReason);
    waitForDrawing(6);
    QCOMPARE(m_messenger.errors.size(), 3);
}

void TestPageSetup::aRunOfRelayoutsDrawsOnce()
{
    openDialog();
    waitForDrawing(1);
    for (int i = 0; i < 10; ++i) {
        m_dialog->resize(m_dialog->width() + 3, m_dialog->height() + 2);
        QTest::qWait(40);
    }
    // Ten steps of 40 ms take about 400 ms, less than the 500 ms wait, so nothing new may have
    // been drawn yet.
    QCOMPARE(m_dialog->drawingCount(), 1);
    waitForDrawing(2);
    // Outlasts another full wait, to show that the ten resizes led to one drawing and left none
    // pending.
    QTest::qWait(700);
    QCOMPARE(m_dialog->drawingCount(), 2);
    QCOMPARE(m_messenger.busyCount, 2);
}

void TestPageSetup::closingWithinTheWaitDrawsNothing_data()
{
    QTest::addColumn<QString>("closeWith");
    QTest::newRow("OK") << "Command2";
    QTest::newRow("Cancel") << "Command3";
    QTest::newRow("Esc") << "Escape";
    QTest::newRow("close box") << "close";
}

void TestPageSetup::closingWithinTheWaitDrawsNothing()
{
    QFETCH(QString, closeWith);
    openDialog();
    activate();
    // The test only means something while the first drawing is still pending, so the window has to
    // be closed within the 500 ms after opening.
    QVERIFY(timer()->isActive());
    if (closeWith == QLatin1String("Escape"))
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    else if (closeWith == QLatin1String("close"))
        m_dialog->close();
    else
        QTest::mouseClick(button(closeWith), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!timer()->isActive());
    QTest::qWait(700);
    QCOMPARE(m_dialog->drawingCount(), 0);
    // Not even a busy period was begun, so the drawing was cancelled and not merely cut short.
    QCOMPARE(m_messenger.busyCount, 0);
}

void TestPageSetup::okStoresTheSixKeysAsTyped()
{
    openDialog();
    // The texts are set with their units, as a box shows them while it is not being edited. OK
    // takes the unit off and stores the rest as text: "7.5mm" is kept as "7.5" without rounding,
    // and "abc" stays "abc".
    box(QStringLiteral("Yohaku(0)"))->setText(QStringLiteral("12mm"));
    box(QStringLiteral("Yohaku(1)"))->setText(QStringLiteral("7.5mm"));
    box(QStringLiteral("Yohaku(2)"))->setText(QStringLiteral("0mm"));
    box(QStringLiteral("Yohaku(3)"))->setText(QStringLiteral("abc"));
    box(QStringLiteral("PicArea"))->setText(QStringLiteral("35%"));
    QTest::mouseClick(layout(1), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("Command2")), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(storedPrintKeys(),
        (QStringList { QStringLiteral("12"), QStringLiteral("7.5"), QStringLiteral("0"), QStringLiteral("abc"),
            QStringLiteral("35"), QStringLiteral("1") }));
}

void TestPageSetup::cancelStoresNothing_data()
{
    QTest::addColumn<QString>("closeWith");
    QTest::addColumn<bool>("keysMissing");
    QTest::newRow("Cancel") << "Command3" << false;
    QTest::newRow("Esc") << "Escape" << false;
    QTest::newRow("close box") << "close" << false;
    // With the keys absent beforehand, cancelling must not create them either, for example with
    // their first-run values.
    QTest::newRow("Cancel, keys missing") << "Command3" << true;
}

void TestPageSetup::cancelStoresNothing()
{
    QFETCH(QString, closeWith);
    QFETCH(bool, keysMissing);
    if (keysMissing) {
        QSettings ini(m_settings->fileName(), QSettings::IniFormat);
        ini.remove(QStringLiteral("Print"));
        ini.sync();
        // The store is opened again on the changed file before the snapshot is taken, so in this
        // row the snapshot holds six "<missing>" markers.
        m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    }
    const QStringList before = storedPrintKeys();
    openDialog();
    activate();
    // The first drawing is over before the boxes are changed, so the comparison at the end also
    // covers anything the drawing itself might store.
    waitForDrawing(1);
    for (int i = 0; i < 4; ++i)
        box(QStringLiteral("Yohaku(%1)").arg(i))->setText(QStringLiteral("5mm"));
    box(QStringLiteral("PicArea"))->setText(QStringLiteral("10%"));
    QTest::mouseClick(layout(2), Qt::LeftButton);
    if (closeWith == QLatin1String("Escape"))
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    else if (closeWith == QLatin1String("close"))
        m_dialog->close();
    else
        QTest::mouseClick(button(closeWith), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    // The close box and Esc must give the same result as Cancel.
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QCOMPARE(storedPrintKeys(), before);
}

void TestPageSetup::contentStaysOnThePage_data()
{
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("pictureArea");
    QTest::newRow("negative margins") << "-60"
                                      << "0";
    QTest::newRow("margins larger than the paper") << "5000"
                                                   << "50";
    QTest::newRow("picture area below the page") << "20"
                                                 << "100";
}

void TestPageSetup::contentStaysOnThePage()
{
    QFETCH(QString, margin);
    QFETCH(QString, pictureArea);
    for (const SettingKey *key : { &Keys::MGTop, &Keys::MGBottom, &Keys::MGLeft, &Keys::MGRight })
        m_settings->save(*key, margin);
    m_settings->save(Keys::PicArea, pictureArea);
    openDialog();
    // Taken before the timer fires, so it holds the background and the page without content. It
    // serves as the reference for every pixel outside the page.
    const QImage blank = m_dialog->keptImage();
    waitForDrawing(1);
    const QImage drawn = m_dialog->keptImage();
    QCOMPARE(drawn.size(), blank.size());
    const qreal ratio = drawn.devicePixelRatio();
    const QRect page = m_dialog->previewPagePixels();
    // The corners given to QRect are both inside it. The right and bottom get one more device
    // pixel, because a logical pixel can cover two: at a ratio of 1.5, column 300 starts at 450
    // and ends within 451.
    const QRect pageDevice(QPoint(int(page.left() * ratio), int(page.top() * ratio)),
        QPoint(int(page.right() * ratio) + 1, int(page.bottom() * ratio) + 1));
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (!pageDevice.contains(x, y) && drawn.pixel(x, y) != blank.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("drawn outside the page at %1,%2").arg(x).arg(y)));
    QCOMPARE(m_messenger.busyDepth, 0);
}

void TestPageSetup::helpOpensContextThree()
{
    openDialog();
    QTest::mouseClick(button(QStringLiteral("Command4")), Qt::LeftButton);
    // Exactly one request may arrive, and the dialog stays open after it.
    QCOMPARE(m_helpContexts, QList<int> { 3 });
    QVERIFY(m_dialog->isVisible());
}

void TestPageSetup::menuOpensTheWindowOnTheSelectedMonth()
{
    // The start month is saved before the main window is made and started. With November 2026 as
    // the start, tab 3 is January 2027, which also takes the test across the end of a year.
    m_settings->saveMonth(Keys::Start, QDate(2026, 11, 1));
    MainWindow window(*m_settings, m_messenger, m_dir->path());
    window.startUp();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.monthView()->selectTab(3);
    QString name;
    QDate month;
    bool modal = false;
    // trigger() does not return until the modal dialog is closed, so the checks on the open dialog
    // are queued beforehand and run inside its event loop. If no such dialog is open, the name
    // stays empty and the comparison after the call fails.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = dynamic_cast<PageSetupDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        name = dialog->objectName();
        modal = dialog->isModal();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->drawingCount() == 1, 5000);
        month = dialog->pageParameters().month;
        // Cancel ends the dialog's event loop, which lets trigger() return to the test.
        dialog->findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    });
    window.findChild<QAction *>(QStringLiteral("m_FILE_PAGE"))->trigger();
    QCOMPARE(name, QStringLiteral("PIKOPRE"));
    QVERIFY(modal);
    QCOMPARE(month, QDate(2027, 1, 1));
    QVERIFY(!QApplication::activeModalWidget());
    window.runClosingSequence();
}

namespace {
// Answers a message of the renderer by trying to close the window, as a
// close request arriving mid-drawing would.
class ClosingMessenger : public BoxMessenger
{
public:
    void showInformation(const QString &text, const QString &caption = {}) override
    {
        // The message is recorded first, so it is counted even when the callback tries to close
        // the window. An empty callback is skipped.
        BoxMessenger::showInformation(text, caption);
        if (onInformation)
            onInformation();
    }
    std::function<void()> onInformation;
};
} // namespace

void TestPageSetup::noClosingWhileThePreviewIsDrawn()
{
    // A picture file that does not exist for June makes the renderer show a message in the middle
    // of the drawing, which gives the callback its moment.
    m_model.month(2).pictureFile = m_dir->filePath(QStringLiteral("gone.jpg"));
    ClosingMessenger messenger;
    // A dialog of its own is needed because the messenger differs from the fixture's. It is
    // declared after the messenger and so destroyed before it.
    PageSetupDialog dialog(*m_settings, m_model, *m_holidays, messenger, *m_printer, QDate(2026, 6, 1), {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    bool busyDuringMessage = false;
    bool drawingDuringMessage = false;
    // Set before the first wait is over, so that it is in place when the renderer reports the
    // picture. It notes the state and then tries three things that would disturb a running
    // drawing: rejecting, pressing OK and resizing.
    messenger.onInformation = [&] {
        busyDuringMessage = messenger.busyDepth > 0;
        drawingDuringMessage = dialog.isDrawing();
        dialog.reject();
        dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        dialog.resize(dialog.width() + 40, dialog.height());
    };
    QTRY_VERIFY_WITH_TIMEOUT(dialog.drawingCount() == 1, 5000);
    QCOMPARE(messenger.informations.size(), 1);
    QVERIFY(messenger.informations.first().contains(QStringLiteral("gone.jpg")));
    QVERIFY(busyDuringMessage);
    QVERIFY(drawingDuringMessage);
    // Both attempts to close were ignored, and the drawing still finished and was counted.
    QVERIFY(dialog.isVisible());
    QCOMPARE(messenger.busyDepth, 0);
    // The resize asked for during the drawing is laid out once it is done.
    QCOMPARE(dialog.keptImage().size(), dialog.size() * dialog.devicePixelRatioF());
    // The postponed layout has started the wait for another drawing, as a resize at any other time
    // does.
    QVERIFY(dialog.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    // The callback is removed before the last step. The same reject() that was ignored during the
    // drawing must now close the window.
    messenger.onInformation = {};
    dialog.reject();
    QVERIFY(!dialog.isVisible());
}

// The rows cover texts whose number is a matter of conversion, where the preview and the printing
// could easily come to different results: fractions, a number followed by letters, and no number
// at all.
void TestPageSetup::printReadsTheTypedTextsAsThePreview_data()
{
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("pictureArea");
    QTest::newRow("whole numbers") << "15"
                                   << "40";
    QTest::newRow("fractions") << "7.5"
                               << "33.5";
    QTest::newRow("trailing text") << "12ab"
                                   << "60";
    QTest::newRow("no number") << "abc"
                               << "0";
}

void TestPageSetup::printReadsTheTypedTextsAsThePreview()
{
    QFETCH(QString, margin);
    QFETCH(QString, pictureArea);
    openDialog();
    for (int i = 0; i < 4; ++i)
        box(QStringLiteral("Yohaku(%1)").arg(i))->setText(margin + QStringLiteral("mm"));
    box(QStringLiteral("PicArea"))->setText(pictureArea + QStringLiteral("%"));
    // Setting the texts from code does not move the focus out of the boxes, so the layout is asked
    // for directly to bring the texts into the parameters.
    m_dialog->relayout();
    // A copy, so that pressing OK cannot change the numbers that are compared below.
    const PageParameters preview = m_dialog->pageParameters();
    QTest::mouseClick(button(QStringLiteral("Command2")), Qt::LeftButton);
    QCOMPARE(m_settings->getSetting(QStringLiteral("Print"), QStringLiteral("MGTop")), margin);
    // Printing reads its numbers from the stored texts and the preview reads them from the boxes.
    // Both must agree on each margin, the picture area and the layout, or the paper would differ
    // from what was shown.
    const PrintSettings print = PrintSettings::read(*m_settings);
    QCOMPARE(print.marginTop, preview.marginTop);
    QCOMPARE(print.marginBottom, preview.marginBottom);
    QCOMPARE(print.marginLeft, preview.marginLeft);
    QCOMPARE(print.marginRight, preview.marginRight);
    QCOMPARE(print.pictureArea, preview.pictureArea);
    QCOMPARE(print.layout, preview.layout);
}

// Creates the QApplication and runs the slots. The class is declared in a source file and not in a
// header, so its meta-object code has to be included here, after the class.
QTEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
