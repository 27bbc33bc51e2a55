// SPDX-License-Identifier: MIT
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/settingkeys.h"
#include "core/settingsstore.h"
#include "tests/calendarsetup.h"
#include "tests/fakemessenger.h"
#include "tests/ruletestfile.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/daycellaccessible.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/monthview.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The month grid by keyboard, and what it tells a screen reader.
class TestGridKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void movesAtTheEdges_data();
    void movesAtTheEdges();
    void tabReachesTheGridOnce();
    void clickPutsTheFrameThere();
    void arrowsMoveTheFrame();
    void spaceTogglesAsAClick();
    void enterOpensTheMemoWindow();
    void enterWithoutMemoLinesBeeps();
    void menuKeysOpenThePopUpAtTheCell_data();
    void menuKeysOpenThePopUpAtTheCell();
    void controlPageKeysSelectTheMonth();
    void accessibleTexts_data();
    void accessibleTexts();
    void accessibleTextsFollowChanges();
    void accessibleRedDays_data();
    void accessibleRedDays();

private:
    // The window anew on the shipped rule file, from January 2027, with the
    // old calendar's items that are on.
    void startWithRules(bool koyomi);
    DayCellPanel *cell(int i) const { return m_window->monthView()->cell(i); }
    DayCellPanel *focusedCell() const { return qobject_cast<DayCellPanel *>(QApplication::focusWidget()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // The calendar of the window last started.
    const CalendarModel *m_model = nullptr;
    FakeMessenger m_messenger;
    std::unique_ptr<MainWindow> m_window;
};

void TestGridKeyboard::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings->writeFirstRunDefaults(100, 100);
    // May 2027 starts on a Saturday: with weeks from Sunday it is cell 6.
    m_settings->save(Keys::Start, QStringLiteral("2027年5月"));
    m_model = nullptr;
    m_messenger = FakeMessenger();
    m_window = std::make_unique<MainWindow>(*m_settings, m_messenger, m_dir->path());
    m_model = &m_window->document().model();
    m_window->startUp();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestGridKeyboard::cleanup()
{
    m_window->close();
    m_window.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestGridKeyboard::movesAtTheEdges_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const int none = Qt::NoModifier;
    const int control = Qt::ControlModifier;
    QTest::newRow("left in a row") << 10 << int(Qt::Key_Left) << none << 9;
    QTest::newRow("left from a row's start is the day before") << 14 << int(Qt::Key_Left) << none << 13;
    QTest::newRow("left from the first cell stays") << 0 << int(Qt::Key_Left) << none << 0;
    QTest::newRow("right from a row's end is the next day") << 6 << int(Qt::Key_Right) << none << 7;
    QTest::newRow("right from the last cell stays") << 41 << int(Qt::Key_Right) << none << 41;
    QTest::newRow("up a week") << 20 << int(Qt::Key_Up) << none << 13;
    QTest::newRow("up from the top row stays") << 3 << int(Qt::Key_Up) << none << 3;
    QTest::newRow("down a week") << 28 << int(Qt::Key_Down) << none << 35;
    QTest::newRow("down from the bottom row stays") << 36 << int(Qt::Key_Down) << none << 36;
    QTest::newRow("home to the row's start") << 18 << int(Qt::Key_Home) << none << 14;
    QTest::newRow("end to the row's end") << 18 << int(Qt::Key_End) << none << 20;
    QTest::newRow("ctrl+home to the first cell") << 40 << int(Qt::Key_Home) << control << 0;
    QTest::newRow("ctrl+end to the last cell") << 1 << int(Qt::Key_End) << control << 41;
    QTest::newRow("another key moves nothing") << 5 << int(Qt::Key_A) << none << -1;
}

void TestGridKeyboard::movesAtTheEdges()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    QCOMPARE(focusCellAfterKey(from, key, Qt::KeyboardModifiers(modifiers)), to);
}

void TestGridKeyboard::tabReachesTheGridOnce()
{
    QTabBar *tabs = m_window->monthView()->tabStrip()->tabBar();
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Tab);
    QVERIFY(focusedCell());
    // The frame starts on the month's first day.
    QCOMPARE(focusedCell()->index(), 6);
    QCOMPARE(m_window->monthView()->focusCell(), 6);
    // The next Tab leaves the grid; Shift+Tab comes back to the same cell.
    QTest::keyClick(focusedCell(), Qt::Key_Tab);
    QVERIFY(!focusedCell());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(focusedCell());
    QCOMPARE(focusedCell()->index(), 6);
}

void TestGridKeyboard::clickPutsTheFrameThere()
{
    QTest::mouseClick(cell(23), Qt::LeftButton, {}, cell(23)->rect().center());
    QCOMPARE(focusedCell(), cell(23));
    QCOMPARE(m_window->monthView()->focusCell(), 23);
    QTest::mousePress(cell(30), Qt::RightButton, {}, cell(30)->rect().center());
    QCOMPARE(focusedCell(), cell(30));
    auto *menu = m_window->findChild<QMenu *>(QStringLiteral("m_EDIT_RightClick"));
    menu->close();
}

void TestGridKeyboard::arrowsMoveTheFrame()
{
    m_window->monthView()->setFocusCell(6, true);
    QTest::keyClick(focusedCell(), Qt::Key_Right);
    QCOMPARE(focusedCell()->index(), 7);
    QTest::keyClick(focusedCell(), Qt::Key_Down);
    QCOMPARE(focusedCell()->index(), 14);
    QTest::keyClick(focusedCell(), Qt::Key_Up);
    QTest::keyClick(focusedCell(), Qt::Key_Up);
    QTest::keyClick(focusedCell(), Qt::Key_Up);
    QCOMPARE(focusedCell()->index(), 0);
    QTest::keyClick(focusedCell(), Qt::Key_Left);
    QCOMPARE(focusedCell()->index(), 0);
    // The commands act on the cell with the frame.
    QCOMPARE(m_window->monthView()->currentCell(), 0);
    // Only that one cell takes the focus.
    int focusable = 0;
    for (int i = 0; i < CalendarModel::GridCellCount; ++i)
        focusable += cell(i)->focusPolicy() != Qt::NoFocus ? 1 : 0;
    QCOMPARE(focusable, 1);
}

void TestGridKeyboard::spaceTogglesAsAClick()
{
    m_window->monthView()->setFocusCell(9, true);
    m_window->monthView()->setCurrentCell(30); // the mouse rests elsewhere
    QTest::keyClick(focusedCell(), Qt::Key_Space);
    QVERIFY(m_model->cellAt(QDate(2027, 5, 4))->isHoliday());
    QVERIFY(cell(9)->maru()->isVisibleTo(m_window.get()));
    QCOMPARE(m_window->document().history().undoText(), QStringLiteral("2027/5/4 の変更"));
    QTest::keyClick(focusedCell(), Qt::Key_Space);
    QVERIFY(!m_model->cellAt(QDate(2027, 5, 4))->isHoliday());
}

void TestGridKeyboard::enterOpensTheMemoWindow()
{
    m_window->monthView()->setFocusCell(12, true);
    QString caption;
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        caption = dialog->windowTitle();
        if (auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("Text1(0)"))) {
            QTest::keyClicks(line, QStringLiteral("walk"));
            QTest::keyClick(line, Qt::Key_Return);
        }
        // Whatever went wrong above, the window must not stay open.
        if (dialog->isVisible())
            dialog->close();
    });
    QTest::keyClick(focusedCell(), Qt::Key_Return);
    QCOMPARE(caption, QStringLiteral("メモの入力（2027年5月7日）"));
    QCOMPARE(m_model->cellAt(QDate(2027, 5, 7))->memo1, QStringLiteral("walk"));
    QCOMPARE(cell(12)->memo1()->text(), QStringLiteral("walk"));
}

void TestGridKeyboard::enterWithoutMemoLinesBeeps()
{
    m_settings->saveBoolean(Keys::Memo1Flag, false);
    m_settings->saveBoolean(Keys::Memo2Flag, false);
    m_window->monthView()->refreshMonthView(1);
    m_window->monthView()->setFocusCell(12, true);
    const int beeps = m_messenger.beeps;
    QTest::keyClick(focusedCell(), Qt::Key_Return);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_messenger.beeps, beeps + 1);
}

void TestGridKeyboard::menuKeysOpenThePopUpAtTheCell_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestGridKeyboard::menuKeysOpenThePopUpAtTheCell()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    setUpCalendar(m_window->document(), [&](CalendarModel &model) { model.cellAt(QDate(2027, 5, 3))->flag = -1; });
    m_window->monthView()->refreshMonthView(1);
    m_window->monthView()->setFocusCell(8, true);
    auto *menu = m_window->findChild<QMenu *>(QStringLiteral("m_EDIT_RightClick"));
    QTest::keyClick(focusedCell(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(cell(8)->rect().contains(cell(8)->mapFromGlobal(menu->pos())));
    QCOMPARE(m_window->findChild<QAction *>(QStringLiteral("m_EDIT_FF"))->text(), QStringLiteral("平日にする(&F)"));
    QCOMPARE(m_window->monthView()->currentCell(), 8);
    menu->close();
}

void TestGridKeyboard::controlPageKeysSelectTheMonth()
{
    MonthView *view = m_window->monthView();
    view->setFocusCell(10, true);
    QTest::keyClick(focusedCell(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(view->selectedTab(), 2);
    QCOMPARE(cell(10)->accessibleName(), QStringLiteral("2027年6月9日（水）"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(view->selectedTab(), 1);
    // The first month has none before it; the keys work from the tabs too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(view->selectedTab(), 1);
    view->tabStrip()->tabBar()->setFocus();
    view->selectTab(12);
    QTest::keyClick(view->tabStrip()->tabBar(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(view->selectedTab(), 12);
    QTest::keyClick(view->tabStrip()->tabBar(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(view->selectedTab(), 11);
}

void TestGridKeyboard::accessibleTexts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("holiday");
    QTest::addColumn<QString>("memo1");
    QTest::addColumn<QString>("memo2");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("holiday with a memo") << QDate(2027, 5, 3) << true << "憲法記念日" << QString()
                                         << "2027年5月3日（月）"
                                         << "休日\n憲法記念日";
    QTest::newRow("working day, no memo")
        << QDate(2027, 5, 12) << false << QString() << QString() << "2027年5月12日（水）"
        << "平日";
    QTest::newRow("both lines") << QDate(2027, 5, 29) << false << "運動会"
                                << "雨天順延"
                                << "2027年5月29日（土）"
                                << "平日\n運動会\n雨天順延";
    QTest::newRow("second line only") << QDate(2027, 5, 30) << true << QString() << "当番"
                                      << "2027年5月30日（日）"
                                      << "休日\n当番";
    // A Sunday is red, marked or not.
    QTest::newRow("a Sunday of the month before")
        << QDate(2027, 4, 25) << false << QString() << QString() << "2027年4月25日（日）"
        << "休日";
    QTest::newRow("a day of the month before")
        << QDate(2027, 4, 28) << false << QString() << QString() << "2027年4月28日（水）"
        << "平日";
}

void TestGridKeyboard::accessibleTexts()
{
    QFETCH(QDate, date);
    QFETCH(bool, holiday);
    QFETCH(QString, memo1);
    QFETCH(QString, memo2);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QCOMPARE(dayCellAccessibleName(date), name);
    QCOMPARE(dayCellAccessibleDescription(description.section(u'\n', 0, 0), memo1, memo2), description);

    setUpCalendar(m_window->document(), [&](CalendarModel &model) {
        *model.cellAt(date) = DayCell { qint16(holiday ? -1 : 0), memo1, memo2 };
    });
    m_window->monthView()->refreshMonthView(1);
    DayCellPanel *panel = cell(m_window->monthView()->cellOf(date));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QVERIFY(accessible->state().checkable);
    QCOMPARE(bool(accessible->state().checked), holiday);
}

void TestGridKeyboard::startWithRules(bool koyomi)
{
    m_window->close();
    m_window.reset();
    QVERIFY(
        QFile::copy(sourceDir() + QStringLiteral("/data/Holiday.ini"), m_dir->filePath(QStringLiteral("Holiday.ini"))));
    m_settings->save(Keys::Start, QStringLiteral("2027年1月"));
    for (const SettingKey *key : { &Keys::Rokuyo, &Keys::Kyureki, &Keys::Sekki, &Keys::Zassetsu, &Keys::Moon })
        m_settings->saveBoolean(*key, koyomi);
    m_window = std::make_unique<MainWindow>(*m_settings, m_messenger, m_dir->path());
    m_model = &m_window->document().model();
    m_window->startUp();
    m_window->show();
}

void TestGridKeyboard::accessibleRedDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("koyomi");
    QTest::addColumn<QString>("description");
    QTest::newRow("元日, by the rule") << QDate(2027, 1, 1) << false << false << "休日 元日";
    QTest::newRow("a Sunday") << QDate(2027, 1, 3) << false << false << "休日";
    QTest::newRow("a marked Wednesday") << QDate(2027, 1, 6) << true << false << "休日";
    QTest::newRow("成人の日, by the rule") << QDate(2027, 1, 11) << false << false << "休日 成人の日";
    QTest::newRow("a working day") << QDate(2027, 1, 5) << false << false << "平日";
    // What the cell shows of the old calendar follows, item by item; the
    // first-run cells have no room for 旧暦 and 雑節, so they are not said either.
    QTest::newRow("元日 with the old calendar") << QDate(2027, 1, 1) << false << true << "休日 元日\n仏滅";
    QTest::newRow("a term") << QDate(2027, 1, 20) << false << true << "平日\n赤口 大寒";
    QTest::newRow("the full moon on a day of 雑節") << QDate(2027, 1, 22) << false << true << "平日\n友引 満月";
}

// What a cell shows in red comes first: 休日 and the rule's name, or 平日.
void TestGridKeyboard::accessibleRedDays()
{
    QFETCH(QDate, date);
    QFETCH(bool, marked);
    QFETCH(bool, koyomi);
    QFETCH(QString, description);
    startWithRules(koyomi);
    if (marked)
        setUpCalendar(m_window->document(), [&](CalendarModel &model) { model.cellAt(date)->flag = -1; });
    m_window->monthView()->refreshMonthView(1);
    DayCellPanel *panel = cell(m_window->monthView()->cellOf(date));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void TestGridKeyboard::accessibleTextsFollowChanges()
{
    DayCellPanel *panel = cell(m_window->monthView()->cellOf(QDate(2027, 5, 18)));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(panel);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("平日"));
    // The press action toggles the day as a click does.
    QVERIFY(accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(m_model->cellAt(QDate(2027, 5, 18))->isHoliday());
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("休日"));
    QVERIFY(accessible->state().checked);
    m_window->document().history().undo();
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("平日"));
    // Memo lines the cell does not show are not read either.
    setUpCalendar(m_window->document(),
        [&](CalendarModel &model) { model.cellAt(QDate(2027, 5, 18))->memo2 = QStringLiteral("秘密"); });
    m_settings->saveBoolean(Keys::Memo2Flag, false);
    m_window->monthView()->refreshMonthView(1);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("平日"));
}

QTEST_MAIN(TestGridKeyboard)
#include "tst_gridkeyboard.moc"
