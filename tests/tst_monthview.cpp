// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/colourvalue.h"
#include "core/settingsstore.h"
#include "tests/calendarsetup.h"
#include "tests/fakemessenger.h"
#include "ui/common/twips.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/monthview.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {
// Pure primaries keep the expected colours apart: red for Sundays and rule holidays, blue for
// Saturdays, and green for the holiday colour that init() stores for flagged days.
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor green(0, 255, 0);
// Cell backgrounds: the darker grey marks days outside the month shown, the lighter one the
// month's own days.
const QColor outsideGrey(0x80, 0x80, 0x80);
const QColor insideGrey(0xc0, 0xc0, 0xc0);

// A function, not a constant like the colours above, because namespace constants are built before
// QTEST_MAIN creates the application whose palette this reads.
QColor windowText()
{
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}
} // namespace

// Drives the month view through a real main window. Qt Test runs init() and cleanup() around each
// test and each data row, so each starts from its own settings directory. A test first saves the
// settings it is about, then calls start(), which builds and shows the window from them. Tests
// that change the calendar afterwards do so through setUpCalendar() and then call
// refreshMonthView() to have the cells filled again. The _data functions supply the rows that the
// tests of the same name fetch.
class TestMonthView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void monthStartingOnTheWeeksFirstDay();
    void leadingDaysWithWeekFromMonday();
    void weekFromSaturday();
    void decemberMonth_data();
    void decemberMonth();
    void tabsAndPeriod_data();
    void tabsAndPeriod();
    void weekdayHeader_data();
    void weekdayHeader();
    void dayColours_data();
    void dayColours();
    void circlesAndMemos_data();
    void circlesAndMemos();
    void circleComesUnderTheMemoLines();
    void tabClickRefreshesThatMonth();
    void clickOnTheSelectedTabShowsItsMonthAgain();
    void dayNumberClearOfTheFirstMemoLine();
    void dayFontFitsTheCells_data();
    void dayFontFitsTheCells();
    void toggleDay_data();
    void toggleDay();
    void mouseOnAnyPartOfACell();
    void doubleClickCountsAsOneClick_data();
    void doubleClickCountsAsOneClick();
    void headerTextNeverSelected();
    void dayMenuCaption();
    void clientAreaAndStatusBar();
    void koyomiInTheCells_data();
    void koyomiInTheCells();

private:
    // Call it after the test has saved its settings; m_window and m_model are null before it.
    void start();
    // Works on the month shown at the time of the call, so the same date can give another cell
    // after a tab change.
    DayCellPanel *cellOf(const QDate &date) const;

    // Holds the settings file and the copy of Holiday.ini; destroying it deletes the directory
    // from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // Built on the settings and the messenger, so it has to go before either of them; cleanup()
    // sees to that.
    std::unique_ptr<MainWindow> m_window;
    // The calendar of the window last started.
    const CalendarModel *m_model = nullptr;
    // Stands in for message output and records errors and busy states, so a test can inspect them
    // without a dialog stopping the run.
    FakeMessenger m_messenger;
};

// Prepares the files only. No window is made here, since each test still has to save its own
// settings first.
void TestMonthView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    // The defaults go in before the single values, so that the saves that follow, here and in the
    // tests, have the last word.
    m_settings->writeFirstRunDefaults(100, 100);
    // February 2026 starts on a Sunday and has 28 days.
    m_settings->save(Keys::Start, QStringLiteral("2026年2月"));
    // Green differs from the Sunday red, the Saturday blue and the usual text colour, so a green
    // number can only come from the holiday setting.
    m_settings->saveColour(Keys::HolColor, ColourValue::fromColor(green));
    // PIKO_SOURCE_DIR must name the source tree. QFile::copy() does not overwrite, which is no
    // problem in a fresh directory. If the copy fails, init() fails and Qt Test skips the test
    // itself.
    QVERIFY(QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        m_dir->filePath(QStringLiteral("Holiday.ini"))));
    // The old pointer led to the calendar of a window that cleanup() has destroyed, so it is
    // cleared until start() sets it again.
    m_model = nullptr;
    // A fresh messenger brings the busy counts and the error list back to their initial state, so
    // that they tell of one test only.
    m_messenger = FakeMessenger();
}

// Takes things down in the reverse order of their use: the window, the settings it was given, then
// the directory with the settings file. Qt Test also calls this after a failed test, so a window
// does not outlive its test.
void TestMonthView::cleanup()
{
    m_window.reset();
    m_settings.reset();
    m_dir.reset();
}

// Builds the window on the prepared directory, runs its start-up and waits until it is on screen.
void TestMonthView::start()
{
    m_window = std::make_unique<MainWindow>(*m_settings, m_messenger, m_dir->path());
    m_model = &m_window->document().model();
    m_window->startUp();
    m_window->show();
    // Mouse events, grabbed images and measured geometry in the tests need a window that is really
    // shown, and show() alone returns before that.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The grid runs on day by day without gaps, so the cell index is the distance from the grid's
// first date. With the grid starting on 1 February 2026, 11 February gives index 10 and 2 March
// gives 29. The date must lie within the 42 days shown.
DayCellPanel *TestMonthView::cellOf(const QDate &date) const
{
    return m_window->monthView()->cell(static_cast<int>(m_window->monthView()->gridStartDate().daysTo(date)));
}

// The edge case without leading days: 28 days from a Sunday fill exactly four rows, so cells 0 to
// 27 are February and the last two rows are all March.
void TestMonthView::monthStartingOnTheWeeksFirstDay()
{
    start();
    MonthView *view = m_window->monthView();
    QCOMPARE(m_window->monthView()->gridStartDate(), QDate(2026, 2, 1));
    QCOMPARE(m_model->firstCellDate(), QDate(2026, 2, 1));
    for (int i = 0; i < 42; ++i) {
        DayCellPanel *cell = view->cell(i);
        QCOMPARE(cell->objectName(), QStringLiteral("SSPanel1(%1)").arg(i));
        // Cell 27 shows 28, cell 28 starts again at 1, and cell 41 shows 14.
        QCOMPARE(cell->caption(), QString::number(i < 28 ? i + 1 : i - 27));
        QCOMPARE(cell->background(), i < 28 ? insideGrey : outsideGrey);
    }
    QCOMPARE(
        m_window->statusPanel(1)->text(), QStringLiteral("Ｆ１を押すとヘルプが表示されます。　2026/2を処理中です。"));
    // Read with the next check: a depth of zero would also hold if no busy state had ever been
    // entered, so the count has to be above zero as well.
    QCOMPARE(m_messenger.busyDepth, 0);
    QVERIFY(m_messenger.busyCount > 0);
    QVERIFY(m_messenger.errors.isEmpty());
}

// The opposite edge: 1 February 2026 is a Sunday, the last column of a week from Monday, so six
// January days, 26 to 31, come before it.
void TestMonthView::leadingDaysWithWeekFromMonday()
{
    m_settings->saveWholeNumber(Keys::WeekStart, 1);
    start();
    QCOMPARE(m_model->weekStart(), 1);
    QCOMPARE(m_window->monthView()->gridStartDate(), QDate(2026, 1, 26));
    QCOMPARE(m_model->firstCellDate(), QDate(2026, 1, 26));
    MonthView *view = m_window->monthView();
    QCOMPARE(view->cell(0)->caption(), QStringLiteral("26"));
    // Cell 5 is 31 January and cell 6 is 1 February, so the background changes between these two.
    QCOMPARE(view->cell(5)->background(), outsideGrey);
    QCOMPARE(view->cell(6)->caption(), QStringLiteral("1"));
    QCOMPARE(view->cell(6)->background(), insideGrey);
    QCOMPARE(view->weekdayBox(0)->text(), QStringLiteral("Mon"));
    QCOMPARE(view->weekdayBox(6)->text(), QStringLiteral("Sun"));
}

// With weeks from Saturday a single January day leads the grid, which shifts each February day by
// one: day n stands in cell n.
void TestMonthView::weekFromSaturday()
{
    m_settings->saveWholeNumber(Keys::WeekStart, 6);
    start();
    QCOMPARE(m_model->weekStart(), 6);
    // Sunday 1 February 2026: its week began on Saturday 31 January.
    QCOMPARE(m_window->monthView()->gridStartDate(), QDate(2026, 1, 31));
    QCOMPARE(m_model->firstCellDate(), QDate(2026, 1, 31));
    MonthView *view = m_window->monthView();
    QCOMPARE(view->cell(0)->caption(), QStringLiteral("31"));
    QCOMPARE(view->cell(0)->background(), outsideGrey);
    QCOMPARE(view->cell(1)->caption(), QStringLiteral("1"));
    QCOMPARE(view->cell(1)->background(), insideGrey);
    QCOMPARE(view->cell(28)->caption(), QStringLiteral("28"));
    QCOMPARE(view->cell(29)->background(), outsideGrey);
    // The first column holds the Saturdays, in the Saturday colour.
    QCOMPARE(view->weekdayBox(0)->text(), QStringLiteral("Sat"));
    QCOMPARE(view->weekdayBox(0)->palette().color(QPalette::Text), blue);
    QCOMPARE(view->weekdayBox(1)->text(), QStringLiteral("Sun"));
    QCOMPARE(view->weekdayBox(1)->palette().color(QPalette::Text), red);
    QCOMPARE(view->weekdayBox(6)->text(), QStringLiteral("Fri"));
    QCOMPARE(view->cell(7)->caption(), QStringLiteral("7"));
    // Number colours go by the weekday of the date, not by the column: cell 7 is Saturday 7
    // February in the first column, cell 8 the Sunday in the second.
    QCOMPARE(view->cell(7)->numberColour(), blue);
    QCOMPARE(view->cell(8)->numberColour(), red);
}

// Reaches December 2000 from both ends of the twelve months: as the first tab, where the period
// runs over into 2001, and as the last tab of a January start, where it stays within 2000.
void TestMonthView::decemberMonth_data()
{
    QTest::addColumn<QString>("startMonth");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("period");
    QTest::newRow("start month December") << "2000年12月" << 1 << "00/12～01/11";
    QTest::newRow("December tab of a January start") << "2000年1月" << 12 << "00/1～00/12";
}

void TestMonthView::decemberMonth()
{
    QFETCH(QString, startMonth);
    QFETCH(int, tab);
    QFETCH(QString, period);
    m_settings->save(Keys::Start, startMonth);
    start();
    MonthView *view = m_window->monthView();
    QCOMPARE(m_model->period().firstDay, SettingText::parseMonth(startMonth));
    // Tab numbers count from 1 in tabMonth(), selectTab() and selectedTab(), but QTabWidget counts
    // from 0, hence the tab - 1 in the lines that follow.
    QCOMPARE(m_model->tabMonth(tab), QDate(2000, 12, 1));
    QCOMPARE(view->tabStrip()->tabText(tab - 1), QStringLiteral("Dec."));
    QCOMPARE(view->tabStrip()->tabToolTip(tab - 1), QStringLiteral("2000年12月"));
    QCOMPARE(m_window->statusPanel(2)->text(), period);
    view->selectTab(tab);
    QCOMPARE(view->selectedTab(), tab);
    // Friday 1 December 2000: the grid starts on Sunday 26 November.
    QCOMPARE(m_window->monthView()->gridStartDate(), QDate(2000, 11, 26));
    // Counting from 26 November, cell 5 is 1 December, cell 35 is 31 December and cell 36 is 1
    // January 2001, the first grey cell after the month.
    QCOMPARE(view->cell(5)->caption(), QStringLiteral("1"));
    QCOMPARE(view->cell(5)->background(), insideGrey);
    QCOMPARE(view->cell(35)->caption(), QStringLiteral("31"));
    QCOMPARE(view->cell(35)->background(), insideGrey);
    QCOMPARE(view->cell(36)->background(), outsideGrey);
    QVERIFY(m_window->statusPanel(1)->text().endsWith(QStringLiteral("2000/12を処理中です。")));
}

// The captions run from the start month February to the January after it. Their spelling is
// compared exactly: "May", "Oct" and "Nov" carry no full stop, and in Japanese the one-digit
// months use full-width digits while 10 to 12 use half-width ones.
void TestMonthView::tabsAndPeriod_data()
{
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("English") << "False"
                             << QStringList { "Feb.", "Mar.", "Apr.", "May", "Jun.", "Jul.", "Aug.", "Sep.", "Oct",
                                    "Nov", "Dec.", "Jan." };
    QTest::newRow("Japanese") << "True"
                              << QStringList { "２月", "３月", "４月", "５月", "６月", "７月", "８月", "９月", "10月",
                                     "11月", "12月", "１月" };
}

void TestMonthView::tabsAndPeriod()
{
    QFETCH(QString, japanese);
    QFETCH(QStringList, captions);
    m_settings->save(Keys::MonthBlng, japanese);
    start();
    QTabWidget *tabs = m_window->monthView()->tabStrip();
    QCOMPARE(tabs->objectName(), QStringLiteral("TabStrip1"));
    QCOMPARE(tabs->count(), 12);
    for (int k = 0; k < 12; ++k)
        QCOMPARE(tabs->tabText(k), captions[k]);
    // The year is in the tooltip only, so this is where the step from 2026 to 2027 between the
    // first and last tab can be seen.
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("2026年2月"));
    QCOMPARE(tabs->tabToolTip(11), QStringLiteral("2027年1月"));
    QCOMPARE(m_window->statusPanel(2)->text(), QStringLiteral("26/2～27/1"));
    // Every tab shows in full on the strip.
    QTabBar *bar = tabs->tabBar();
    // The last tab has to end within the bar, which leaves no tabs to be scrolled to. The loop
    // after it checks that each caption is narrower than its tab, so that none is cut short.
    QVERIFY(bar->tabRect(11).right() <= bar->width());
    for (int k = 0; k < 12; ++k)
        QVERIFY(bar->fontMetrics().horizontalAdvance(captions[k]) < bar->tabRect(k).width());
}

// Covers weeks from Sunday, Monday and Saturday in both languages; the row with 7 expects the same
// header as the one with 0.
void TestMonthView::weekdayHeader_data()
{
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Sunday first, English")
        << 0 << "False" << QStringList { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    QTest::newRow("Monday first, Japanese") << 1 << "True" << QStringList { "月", "火", "水", "木", "金", "土", "日" };
    QTest::newRow("Saturday first, Japanese")
        << 6 << "True" << QStringList { "土", "日", "月", "火", "水", "木", "金" };
    QTest::newRow("7 counts as Sunday") << 7 << "False"
                                        << QStringList { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
}

void TestMonthView::weekdayHeader()
{
    QFETCH(int, weekStart);
    QFETCH(QString, japanese);
    QFETCH(QStringList, names);
    m_settings->saveWholeNumber(Keys::WeekStart, weekStart);
    m_settings->save(Keys::WDBlng, japanese);
    start();
    MonthView *view = m_window->monthView();
    for (int k = 0; k < 7; ++k) {
        QLineEdit *box = view->weekdayBox(k);
        QCOMPARE(box->objectName(), QStringLiteral("YOUBI(%1)").arg(k));
        QCOMPARE(box->text(), names[k]);
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        // The expected colour is looked up by name because the column of Sunday and Saturday moves
        // with the week start: with 6, Saturday is column 0 and Sunday column 1.
        const QString sunday = japanese == QLatin1String("True") ? QStringLiteral("日") : QStringLiteral("Sun");
        const QString saturday = japanese == QLatin1String("True") ? QStringLiteral("土") : QStringLiteral("Sat");
        const QColor expected = names[k] == sunday ? red : names[k] == saturday ? blue : windowText();
        QCOMPARE(box->palette().color(QPalette::Text), expected);
    }
}

// The rows show which colour wins. With marking on, a nonzero flag gives the holiday colour, even
// on a Saturday. Otherwise Sundays and rule holidays are red, Saturdays blue and other days take
// the normal text colour. With marking off the flag has no effect on the colour, so a flagged
// Sunday stays red.
void TestMonthView::dayColours_data()
{
    QTest::addColumn<bool>("colourMarking");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QColor>("expected");
    // 2026-02-11 (Wednesday) is a rule holiday; 2026-02-23 (Monday) too.
    QTest::newRow("Sunday") << true << QDate(2026, 2, 1) << 0 << red;
    QTest::newRow("Saturday") << true << QDate(2026, 2, 7) << 0 << blue;
    QTest::newRow("weekday") << true << QDate(2026, 2, 4) << 0 << windowText();
    QTest::newRow("rule holiday") << true << QDate(2026, 2, 11) << 0 << red;
    QTest::newRow("flagged weekday") << true << QDate(2026, 2, 4) << -1 << green;
    QTest::newRow("flag 1 counts") << true << QDate(2026, 2, 5) << 1 << green;
    QTest::newRow("flagged Saturday") << true << QDate(2026, 2, 7) << -1 << green;
    QTest::newRow("flagged weekday, marking off") << false << QDate(2026, 2, 4) << -1 << windowText();
    QTest::newRow("flagged Sunday, marking off") << false << QDate(2026, 2, 1) << -1 << red;
    // 7 March 2026 is a Saturday, so days outside the month are coloured by the same rule.
    QTest::newRow("next month's day") << true << QDate(2026, 3, 7) << 0 << blue;
}

void TestMonthView::dayColours()
{
    QFETCH(bool, colourMarking);
    QFETCH(QDate, date);
    QFETCH(int, flag);
    QFETCH(QColor, expected);
    m_settings->saveBoolean(Keys::Holiday1, colourMarking);
    start();
    // The flag is set after start() has already filled the cells, so the month has to be refreshed
    // before the colour is read.
    setUpCalendar(
        m_window->document(), [&](CalendarModel &model) { model.cellAt(date)->flag = static_cast<qint16>(flag); });
    m_window->monthView()->refreshMonthView(1);
    QCOMPARE(cellOf(date)->numberColour(), expected);
}

// The memo settings are text, and the rows mix spellings on purpose: "1", "2", "-1" and "True"
// switch a line on, "0" and "False" switch it off.
void TestMonthView::circlesAndMemos_data()
{
    QTest::addColumn<bool>("circles");
    QTest::addColumn<QString>("memo1Flag");
    QTest::addColumn<QString>("memo2Flag");
    QTest::newRow("all on") << true << "1"
                            << "2";
    QTest::newRow("circles off") << false << "True"
                                 << "True";
    QTest::newRow("memo 1 only") << true << "True"
                                 << "False";
    QTest::newRow("memo 2 only") << true << "0"
                                 << "-1";
    QTest::newRow("both memos off") << true << "False"
                                    << "False";
}

void TestMonthView::circlesAndMemos()
{
    QFETCH(bool, circles);
    QFETCH(QString, memo1Flag);
    QFETCH(QString, memo2Flag);
    m_settings->saveBoolean(Keys::Holiday2, circles);
    m_settings->save(Keys::Memo1Flag, memo1Flag);
    m_settings->save(Keys::Memo2Flag, memo2Flag);
    start();
    // The rule for the expected result: whatever is neither "False" nor "0" counts as on, so "2"
    // does too.
    const bool memo1 = memo1Flag != QLatin1String("False") && memo1Flag != QLatin1String("0");
    const bool memo2 = memo2Flag != QLatin1String("False") && memo2Flag != QLatin1String("0");
    // Gives 10 February a flag and both memos at once, so that one cell answers for the circle and
    // both lines.
    setUpCalendar(m_window->document(), [](CalendarModel &model) {
        *model.cellAt(QDate(2026, 2, 10)) = DayCell { -1, QStringLiteral("祝日の前"), QStringLiteral("有給") };
    });
    setUpCalendar(m_window->document(),
        [&](CalendarModel &model) { model.cellAt(QDate(2026, 3, 2))->memo1 = QStringLiteral("翌月"); });
    m_window->monthView()->refreshMonthView(1);

    DayCellPanel *cell = cellOf(QDate(2026, 2, 10));
    QCOMPARE(cell->maru()->objectName(), QStringLiteral("Maru(%1)").arg(cell->index()));
    // isVisibleTo() tells whether the circle would show along with its cell, whatever the state of
    // the window itself.
    QCOMPARE(cell->maru()->isVisibleTo(cell), circles);
    QCOMPARE(cell->maru()->text(), QStringLiteral("○"));
    QCOMPARE(cellOf(QDate(2026, 2, 9))->maru()->isVisibleTo(cell), false);
    // A memo line that is switched off shows an empty text, although the calendar still holds the
    // memo.
    QCOMPARE(cell->memo1()->text(), memo1 ? QStringLiteral("祝日の前") : QString());
    QCOMPARE(cell->memo2()->text(), memo2 ? QStringLiteral("有給") : QString());
    // Cells of the next month show their own memos.
    QCOMPARE(cellOf(QDate(2026, 3, 2))->memo1()->text(), memo1 ? QStringLiteral("翌月") : QString());
    // The menu action is enabled as long as at least one memo line is on; with both off it is
    // disabled.
    QCOMPARE(m_window->findChild<QAction *>(QStringLiteral("m_EDIT_m"))->isEnabled(), memo1 || memo2);
}

void TestMonthView::circleComesUnderTheMemoLines()
{
    // The circle of a day marked after its memos were shown is drawn under
    // them, as in a cell that was marked from the start.
    m_settings->saveBoolean(Keys::Holiday2, true);
    m_settings->save(Keys::Memo1Flag, QStringLiteral("True"));
    m_settings->save(Keys::Memo2Flag, QStringLiteral("True"));
    start();
    const QDate day(2026, 2, 12);
    setUpCalendar(m_window->document(), [&](CalendarModel &model) {
        *model.cellAt(day) = DayCell { 0, QStringLiteral("打ち合わせ"), QStringLiteral("午後") };
    });
    m_window->monthView()->refreshMonthView(1);
    DayCellPanel *cell = cellOf(day);
    // The flag was 0 when the memos were filled in, so this call is what first brings up the
    // circle.
    m_window->monthView()->toggleDay(cell->index());
    QVERIFY(cell->maru()->isVisibleTo(cell));
    // Qt paints sibling widgets in the order of children(), so a lower index lies further down:
    // circle, then first memo, then second memo.
    const QObjectList stack = cell->children();
    QVERIFY(stack.indexOf(cell->maru()) < stack.indexOf(cell->memo1()));
    QVERIFY(stack.indexOf(cell->memo1()) < stack.indexOf(cell->memo2()));
    QCOMPARE(cell->memo1()->text(), QStringLiteral("打ち合わせ"));
    QVERIFY(cell->memo2()->isVisibleTo(cell));
}

// Index 2 on the bar is the third tab, which is tab 3 for the view: February, March, April.
void TestMonthView::tabClickRefreshesThatMonth()
{
    start();
    MonthView *view = m_window->monthView();
    QTabBar *bar = view->tabStrip()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(view->selectedTab(), 3);
    // April 2026 starts on a Wednesday.
    QCOMPARE(m_window->monthView()->gridStartDate(), QDate(2026, 3, 29));
    // From Sunday 29 March, the Wednesday 1 April is three cells on.
    QCOMPARE(view->cell(3)->caption(), QStringLiteral("1"));
    // Only the view moves to April. The calendar's first cell date belongs to the whole twelve
    // months and stays at the start of February's grid.
    QCOMPARE(m_model->firstCellDate(), QDate(2026, 2, 1));
    QVERIFY(m_window->statusPanel(1)->text().endsWith(QStringLiteral("2026/4を処理中です。")));
}

// QTabBar sends no currentChanged() for a click on the tab that is already current, so this checks
// that the click alone brings the month back.
void TestMonthView::clickOnTheSelectedTabShowsItsMonthAgain()
{
    start();
    MonthView *view = m_window->monthView();
    QTabBar *bar = view->tabStrip()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // As after printing: the first month shows, the third tab stays selected.
    view->refreshMonthView(1);
    // refreshMonthView() fills the grid with another month but leaves the tab selection alone, so
    // tab and grid now differ.
    QCOMPARE(view->selectedTab(), 3);
    QCOMPARE(m_window->monthView()->gridStartDate(), QDate(2026, 2, 1));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(m_window->monthView()->gridStartDate(), QDate(2026, 3, 29));
    QVERIFY(m_window->statusPanel(1)->text().endsWith(QStringLiteral("2026/4を処理中です。")));
}

void TestMonthView::dayNumberClearOfTheFirstMemoLine()
{
    // The first-run day font over a holiday name, as after the general fill.
    start();
    DayCellPanel *cell = cellOf(QDate(2026, 2, 11));
    // The cell is filled by hand, and the circle hidden, so that the only red ink in the picture
    // is that of the number.
    cell->maru()->hide();
    cell->setCaption(QStringLiteral("11"));
    cell->setNumberColour(red);
    cell->memo1()->setText(QStringLiteral("建国記念の日"));
    const QImage image = cell->grab().toImage();
    const QRect memoBox = cell->memo1()->geometry();
    // Both start values mean that no ink was found. The two checks after the loops rule them out,
    // as an empty picture would otherwise pass with -1 lying above the image height.
    int lowestNumberInk = -1;
    int highestMemoInk = image.height();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red ink is told by strong red with weak green and blue, which lets in slightly
            // blended glyph edges. The cell's grey of 192, 192, 192 passes the first limit but
            // fails the other two. Dark pixels count as memo ink only inside the memo's box, so
            // dark ink elsewhere in the cell is left out.
            if (c.red() > 160 && c.green() < 110 && c.blue() < 110)
                lowestNumberInk = std::max(lowestNumberInk, y);
            else if (memoBox.contains(x, y) && c.red() < 60 && c.green() < 60 && c.blue() < 60)
                highestMemoInk = std::min(highestMemoInk, y);
        }
    }
    QVERIFY(lowestNumberInk >= 0);
    QVERIFY(highestMemoInk < image.height());
    QVERIFY2(lowestNumberInk < highestMemoInk,
        qPrintable(QStringLiteral("number ink down to row %1, memo ink from row %2")
                       .arg(lowestNumberInk)
                       .arg(highestMemoInk)));
}

// The second column tells whether the font has to be made smaller. The last row checks that a size
// in exponent form is read as a number and fitted like the others.
void TestMonthView::dayFontFitsTheCells_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fitted");
    QTest::newRow("18, the first run's") << "18" << false;
    QTest::newRow("36 fits as it is") << "36" << false;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("1000, the largest") << "1000" << true;
    QTest::newRow("1e9") << "1e9" << true;
}

// A day font too large for the cells is made smaller, one size for all cells,
// until the widest number's ink lies inside a cell; a font that fits is kept.
void TestMonthView::dayFontFitsTheCells()
{
    QFETCH(QString, stored);
    QFETCH(bool, fitted);
    m_settings->save(Keys::DayFontSize, stored);
    start();
    // The size the stored text stands for before any fitting. A font that fits must have exactly
    // this size, a fitted one a smaller size.
    const double size = fontSizeFloor(stored);
    const QFont font = m_window->monthView()->cell(0)->numberFont();
    // All cells share one font, so comparing each with cell 0 is enough and the later checks need
    // only one cell.
    for (int i = 1; i < CalendarModel::GridCellCount; ++i)
        QCOMPARE(m_window->monthView()->cell(i)->numberFont(), font);
    if (!fitted) {
        QCOMPARE(font.pointSizeF(), size);
        // A font that was kept needs no ink measurement; the rest is for fonts that were made
        // smaller.
        return;
    }
    QVERIFY2(font.pointSizeF() < size, qPrintable(QString::number(font.pointSizeF())));

    DayCellPanel *cell = cellOf(QDate(2026, 2, 11));
    cell->maru()->hide();
    cell->setCaption(QStringLiteral("30"));
    cell->setNumberColour(red);
    const QImage image = cell->grab().toImage();
    // Starts as a null rectangle. Uniting it with single pixels makes it grow into the bounding
    // box of all red pixels. If none were found it would stay null, and contains() is false for a
    // null rectangle, so the check would fail.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 110 && c.blue() < 110)
                ink |= QRect(x, y, 1, 1);
        }
    // contentsRect() leaves out the frame, so ink that runs onto the frame counts as outside.
    const QRect inside = cell->contentsRect();
    QVERIFY2(inside.contains(ink),
        qPrintable(QStringLiteral("ink %1,%2 %3x%4 in a cell of %5x%6")
                       .arg(ink.x())
                       .arg(ink.y())
                       .arg(ink.width())
                       .arg(ink.height())
                       .arg(inside.width())
                       .arg(inside.height())));
    // Made to fit, not merely small: it still fills much of the cell.
    QVERIFY(ink.height() > inside.height() / 2 || ink.width() > inside.width() / 2);
}

// All four combinations, because colour and circle are separate settings and the flag has to
// change whichever of them is on.
void TestMonthView::toggleDay_data()
{
    QTest::addColumn<bool>("colourMarking");
    QTest::addColumn<bool>("circles");
    QTest::newRow("colour and circle") << true << true;
    QTest::newRow("circle only") << false << true;
    QTest::newRow("colour only") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestMonthView::toggleDay()
{
    QFETCH(bool, colourMarking);
    QFETCH(bool, circles);
    m_settings->saveBoolean(Keys::Holiday1, colourMarking);
    m_settings->saveBoolean(Keys::Holiday2, circles);
    start();
    MonthView *view = m_window->monthView();
    const QDate wednesday(2026, 2, 4);
    DayCellPanel *cell = cellOf(wednesday);
    DayCellPanel *neighbour = cellOf(wednesday.addDays(1));
    // This text is put into the label only, not into the calendar. A refill of the neighbour from
    // the calendar would wipe it out, so its survival shows that toggling updates just the one
    // cell.
    neighbour->memo1()->setText(QStringLiteral("untouched"));

    view->toggleDay(cell->index());
    // Toggling an unflagged day stores -1, whether or not colour or circle shows it.
    QCOMPARE(m_model->cellAt(wednesday)->flag, qint16(-1));
    QCOMPARE(cell->numberColour(), colourMarking ? green : windowText());
    QCOMPARE(cell->maru()->isVisibleTo(cell), circles);
    QVERIFY(m_model->cellAt(wednesday.addDays(1))->isBlank());
    QCOMPARE(neighbour->memo1()->text(), QStringLiteral("untouched"));

    // The second call undoes the first: the flag goes back to 0, and the colour and circle go with
    // it.
    view->toggleDay(cell->index());
    QCOMPARE(m_model->cellAt(wednesday)->flag, qint16(0));
    QCOMPARE(cell->numberColour(), windowText());
    QVERIFY(!cell->maru()->isVisibleTo(cell));

    // A cleared rule holiday keeps the Sunday colour.
    DayCellPanel *foundationDay = cellOf(QDate(2026, 2, 11));
    // The first call sets the flag and the second clears it. What is left is the holiday by rule,
    // which is red without any flag.
    view->toggleDay(foundationDay->index());
    view->toggleDay(foundationDay->index());
    QCOMPARE(foundationDay->numberColour(), red);
}

void TestMonthView::mouseOnAnyPartOfACell()
{
    start();
    MonthView *view = m_window->monthView();
    DayCellPanel *cell = view->cell(17);
    // A memo label covers this point; the click still belongs to the cell.
    const QPoint onMemo = cell->memo1()->geometry().center();
    QTest::mouseMove(cell, onMemo);
    // Polled, because the mouse move reaches the cell through the event loop and may arrive a
    // little later.
    QTRY_COMPARE(m_window->monthView()->currentCell(), 17);
    QTest::mouseClick(cell, Qt::LeftButton, {}, onMemo);
    // Cell 17 is 18 February, as the grid starts on the 1st.
    QCOMPARE(m_model->cellAt(m_window->monthView()->gridStartDate().addDays(17))->flag, qint16(-1));
    // A click on a next-month cell marks that date.
    QTest::mouseClick(view->cell(40), Qt::LeftButton, {}, QPoint(5, 5));
    // Cell 40 lies 40 days after 1 February, which is 13 March. The flag goes to that date,
    // although February is the month shown.
    QCOMPARE(m_model->cellAt(QDate(2026, 3, 13))->flag, qint16(-1));
    QCOMPARE(m_window->monthView()->currentCell(), 40);
}

// Both directions are needed: the result has to be the opposite of the starting flag, not simply a
// marked day.
void TestMonthView::doubleClickCountsAsOneClick_data()
{
    QTest::addColumn<int>("flagBefore");
    QTest::addColumn<int>("flagAfter");
    QTest::newRow("working day becomes a holiday") << 0 << -1;
    QTest::newRow("holiday becomes a working day") << -1 << 0;
}

void TestMonthView::doubleClickCountsAsOneClick()
{
    QFETCH(int, flagBefore);
    QFETCH(int, flagAfter);
    start();
    const QDate wednesday(2026, 2, 4);
    setUpCalendar(m_window->document(),
        [&](CalendarModel &model) { model.cellAt(wednesday)->flag = static_cast<qint16>(flagBefore); });
    m_window->monthView()->refreshMonthView(1);
    DayCellPanel *cell = cellOf(wednesday);
    // Through the window, as the window system delivers it: press, release,
    // a second press that makes the double-click, release.
    QWindow *window = m_window->windowHandle();
    // Events sent to the QWindow use window coordinates, so the centre of the cell is mapped to
    // the main window first.
    const QPoint at = cell->mapTo(m_window.get(), cell->rect().center());
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    // Exactly one toggle is expected. If both presses of the double-click counted, the flag would
    // be back at flagBefore.
    QCOMPARE(m_model->cellAt(wednesday)->flag, qint16(flagAfter));
    // This test saves no marking settings of its own, so the circle and the green number here rest
    // on the first-run defaults written in init().
    QCOMPARE(cell->maru()->isVisibleTo(cell), flagAfter != 0);
    QCOMPARE(cell->numberColour(), flagAfter != 0 ? green : windowText());

    // A single click afterwards toggles as ever.
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QCOMPARE(m_model->cellAt(wednesday)->flag, qint16(flagBefore));
}

void TestMonthView::headerTextNeverSelected()
{
    start();
    MonthView *view = m_window->monthView();
    QWindow *window = m_window->windowHandle();
    for (int k = 0; k < 7; ++k) {
        QLineEdit *box = view->weekdayBox(k);
        // The drag runs from just inside the left edge to just inside the right edge, so it passes
        // over the whole name.
        const QPoint left = box->mapTo(m_window.get(), QPoint(1, box->height() / 2));
        const QPoint right = box->mapTo(m_window.get(), QPoint(box->width() - 2, box->height() / 2));
        // A drag across the name, then a double-click on it.
        QTest::mousePress(window, Qt::LeftButton, {}, left);
        QTest::mouseMove(window, box->mapTo(m_window.get(), box->rect().center()));
        QTest::mouseMove(window, right);
        QTest::mouseRelease(window, Qt::LeftButton, {}, right);
        QTest::mouseDClick(window, Qt::LeftButton, {}, box->mapTo(m_window.get(), box->rect().center()));
        QTest::mouseRelease(window, Qt::LeftButton, {}, box->mapTo(m_window.get(), box->rect().center()));
        QVERIFY2(!box->hasSelectedText(), qPrintable(box->selectedText()));
        QVERIFY(!box->hasFocus());
        // Focus given to it goes on to the tab strip.
        box->setFocus();
        // The focus must have been handed on at once, so the box itself does not have it even
        // after an explicit setFocus().
        QVERIFY(!box->hasFocus());
        QVERIFY(view->tabStrip()->isAncestorOf(QApplication::focusWidget()));
    }
    // None of the presses on the header may get through to the grid, so its first cell is still
    // unflagged.
    QCOMPARE(m_model->cellAt(m_window->monthView()->gridStartDate())->flag, qint16(0));
}

// The menu caption offers the opposite of the day's present state. The flag of 7 checks that a
// nonzero value other than -1 also counts as a holiday.
void TestMonthView::dayMenuCaption()
{
    start();
    MonthView *view = m_window->monthView();
    auto *toggle = m_window->findChild<QAction *>(QStringLiteral("m_EDIT_FF"));
    auto *menu = m_window->findChild<QMenu *>(QStringLiteral("m_EDIT_RightClick"));
    setUpCalendar(m_window->document(), [&](CalendarModel &model) { model.cellAt(QDate(2026, 2, 12))->flag = 7; });
    DayCellPanel *flagged = cellOf(QDate(2026, 2, 12));
    QTest::mousePress(flagged, Qt::RightButton, {}, QPoint(10, 10));
    // Polled, since the menu may come up only after the press has returned.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("平日にする(&F)"));
    menu->close();
    // The press made this cell the current one, and closing the menu must not change that, because
    // the action triggered next works on the current cell.
    QCOMPARE(m_window->monthView()->currentCell(), flagged->index());
    toggle->trigger();
    QCOMPARE(m_model->cellAt(QDate(2026, 2, 12))->flag, qint16(0));

    // The day is unflagged by now, so opening the menu again must renew the caption: it offers to
    // make the day a holiday.
    view->showDayMenu(flagged->index(), flagged->mapToGlobal(QPoint(5, 5)));
    QCOMPARE(toggle->text(), QStringLiteral("休日にする(&F)"));
    menu->close();
}

// Compares the window with its layout in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips,
// so the client area is 527 x 389 pixels and the month view 372 high, which leaves 17 for the
// status bar.
void TestMonthView::clientAreaAndStatusBar()
{
    start();
    // The client area below the menu is 7905 x 5835 twips; the status bar
    // takes its bottom 255 twips and the month view the rest.
    const int clientHeight = Twips::toPixelsY(5835, m_window.get());
    const int viewHeight = Twips::toPixelsY(5835 - 255, m_window.get());
    QCOMPARE(m_window->width(), Twips::toPixelsX(7905, m_window.get()));
    QCOMPARE(m_window->height() - m_window->menuBar()->height(), clientHeight);
    QCOMPARE(m_window->monthView()->height(), viewHeight);
    QStatusBar *bar = m_window->statusBar();
    QCOMPARE(bar->objectName(), QStringLiteral("StatusBar1"));
    // The bar's height is taken as the difference of two converted heights. Converting 255 twips
    // separately could round to a pixel more or less at other resolutions and leave a gap or an
    // overlap.
    QCOMPARE(bar->height(), clientHeight - viewHeight);
    QCOMPARE(bar->geometry().bottom(), m_window->rect().bottom());

    // Both panels show their text whole, inside the bar.
    for (int panel = 1; panel <= 2; ++panel) {
        QLabel *label = m_window->statusPanel(panel);
        // The label's position is mapped to the bar because its own coordinates are relative to
        // its direct parent.
        const QRect inBar(label->mapTo(bar, QPoint(0, 0)), label->size());
        QVERIFY2(bar->rect().contains(inBar), qPrintable(QStringLiteral("panel %1").arg(panel)));
        const QFontMetrics metrics = label->fontMetrics();
        QVERIFY2(metrics.height() <= label->height(),
            qPrintable(QStringLiteral("panel %1: %2 > %3").arg(panel).arg(metrics.height()).arg(label->height())));
        // Measures the text actually shown, so the status message and the period both have to fit
        // without being cut.
        QVERIFY(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width());
    }
}

// A null string leaves that setting as init() left it, while other text is saved as it stands. The
// last column is what the description of 17 February gains. It stays empty for the row with only
// the sekki on, because that day is not a term day.
void TestMonthView::koyomiInTheCells_data()
{
    QTest::addColumn<QString>("rokuyo");
    QTest::addColumn<QString>("kyureki");
    QTest::addColumn<QString>("sekki");
    QTest::addColumn<QString>("added");
    QTest::newRow("all missing") << QString() << QString() << QString() << QString();
    QTest::newRow("all False") << "False"
                               << "False"
                               << "False" << QString();
    QTest::newRow("damaged") << "ja"
                             << "?"
                             << "" << QString();
    QTest::newRow("rokuyo") << "True" << QString() << QString() << "先勝";
    QTest::newRow("kyureki") << QString() << "True" << QString() << "旧暦1月1日";
    QTest::newRow("sekki") << QString() << QString() << "True" << QString();
    QTest::newRow("all") << "True"
                         << "True"
                         << "True"
                         << "先勝 旧暦1月1日";
}

// 2026-02-17 is 旧正月 (先勝); 2026-02-19 is 雨水.
void TestMonthView::koyomiInTheCells()
{
    QFETCH(QString, rokuyo);
    QFETCH(QString, kyureki);
    QFETCH(QString, sekki);
    QFETCH(QString, added);
    // The keys are held by pointer, so the list refers to the settings' own key objects and the
    // loop can treat all three alike.
    const QList<std::pair<const SettingKey *, QString>> keys { { &Keys::Rokuyo, rokuyo }, { &Keys::Kyureki, kyureki },
        { &Keys::Sekki, sekki } };
    for (const auto &[key, text] : keys)
        if (!text.isNull())
            m_settings->save(*key, text);
    start();
    DayCellPanel *newYear = cellOf(QDate(2026, 2, 17));
    const QString description = newYear->accessibleDescription();
    // The kind of day comes first, and the calendar items follow on a line of their own only if
    // there are any.
    QCOMPARE(description, added.isEmpty() ? QStringLiteral("平日") : QStringLiteral("平日\n") + added);
    // The sekki setting alone is enough for the cell to hold calendar data, even though 17
    // February has no term to show.
    const bool anyShown = !added.isEmpty() || sekki == "True";
    QCOMPARE(newYear->koyomiDay().known, anyShown);
    if (anyShown) {
        QCOMPARE(newYear->koyomiDay().month, 1);
        QCOMPARE(newYear->koyomiDay().day, 1);
    }
    const QString termDescription = cellOf(QDate(2026, 2, 19))->accessibleDescription();
    // 19 February checks the term itself: its name ends the description only when the sekki
    // setting is on.
    QCOMPARE(termDescription.endsWith(QStringLiteral("雨水")), sekki == "True");

    // Something is painted beside the number exactly when an item is shown.
    const QImage shown = newYear->grab().toImage();
    m_settings->save(Keys::Rokuyo, QStringLiteral("False"));
    m_settings->save(Keys::Kyureki, QStringLiteral("False"));
    m_settings->save(Keys::Sekki, QStringLiteral("False"));
    // The settings changed while the window was open, and this refresh alone has to pick them up.
    m_window->monthView()->refreshMonthView(1);
    QVERIFY(!newYear->koyomiDay().known);
    QCOMPARE(newYear->accessibleDescription(), QStringLiteral("平日"));
    // With only the sekki on, the two pictures are equal, since nothing is painted on 17 February
    // for it; added is empty in that row, so the check expects just that.
    QCOMPARE(newYear->grab().toImage() != shown, !added.isEmpty());
}

// Creates the application object and runs the tests. The .moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMonthView)
#include "tst_monthview.moc"
