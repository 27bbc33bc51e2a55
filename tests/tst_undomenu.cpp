// SPDX-License-Identifier: MIT
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/settingsstore.h"
#include "tests/boxmessenger.h"
#include "tests/calendarsetup.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/monthview.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// Undo and redo as the main window offers them: the two items of the edit
// menu, their keys, the view and the status bar after each step.
class TestUndoMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemsAndKeys();
    void clickUndoneAndRedone();
    void fillUndoneBringsBackEveryMark();
    void memoWindowOkIsOneStep();
    void memoWindowOkShowsTheShownLines_data();
    void memoWindowOkShowsTheShownLines();
    void bulkInputIsOneStep();
    void undoShowsTheMonthOfItsDay();
    void undoOfADayBeforeThePeriodShowsTheFirstMonth();
    void clickDuringTheFillChangesNothing();
    void historyStartsEmptyAfterLoading();

private:
    std::unique_ptr<MainWindow> start();
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QString::fromLatin1(name)); }
    DayCellPanel *cellOf(const QDate &date) const
    {
        const int i = m_window->monthView()->cellOf(date);
        return i < 0 ? nullptr : m_window->monthView()->cell(i);
    }
    void click(const QDate &date)
    {
        DayCellPanel *panel = cellOf(date);
        QVERIFY(panel);
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
    }
    QString status() const { return m_window->statusPanel(1)->text(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // The calendar of the window last started.
    const CalendarModel *m_model = nullptr;
    BoxMessenger m_messenger;
    std::unique_ptr<MainWindow> m_window;
};

void TestUndoMenu::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings->writeFirstRunDefaults(100, 100);
    m_settings->save(Keys::Start, QStringLiteral("2027年4月"));
    m_model = nullptr;
    m_messenger = BoxMessenger();
    QVERIFY(QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        m_dir->filePath(QStringLiteral("Holiday.ini"))));
    m_window = start();
}

void TestUndoMenu::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestUndoMenu::start()
{
    auto window = std::make_unique<MainWindow>(*m_settings, m_messenger, m_dir->path());
    m_model = &window->document().model();
    window->startUp();
    window->show();
    return window;
}

void TestUndoMenu::itemsAndKeys()
{
    QCOMPARE(action("m_EDIT_UNDO")->shortcuts(), QList<QKeySequence> { QKeySequence(QStringLiteral("Ctrl+Z")) });
    QCOMPARE(action("m_EDIT_REDO")->shortcuts(),
        QList<QKeySequence>({ QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z")) }));
    QVERIFY(!action("m_EDIT_UNDO")->isEnabled());
    QVERIFY(!action("m_EDIT_REDO")->isEnabled());
}

void TestUndoMenu::clickUndoneAndRedone()
{
    const QDate day(2027, 4, 7);
    click(day);
    QVERIFY(m_model->cellAt(day)->isHoliday());
    QVERIFY(cellOf(day)->maru()->isVisibleTo(m_window.get()));
    QVERIFY(action("m_EDIT_UNDO")->isEnabled());
    QVERIFY(!action("m_EDIT_REDO")->isEnabled());

    action("m_EDIT_UNDO")->trigger();
    QVERIFY(!m_model->cellAt(day)->isHoliday());
    QVERIFY(!cellOf(day)->maru()->isVisibleTo(m_window.get()));
    QCOMPARE(status(), QStringLiteral("2027/4/7 の変更を元に戻しました。"));
    QVERIFY(!action("m_EDIT_UNDO")->isEnabled());
    QVERIFY(action("m_EDIT_REDO")->isEnabled());

    action("m_EDIT_REDO")->trigger();
    QVERIFY(m_model->cellAt(day)->isHoliday());
    QVERIFY(cellOf(day)->maru()->isVisibleTo(m_window.get()));
    QCOMPARE(status(), QStringLiteral("2027/4/7 の変更をやり直しました。"));
}

void TestUndoMenu::fillUndoneBringsBackEveryMark()
{
    const QList<QDate> marked { QDate(2027, 4, 7), QDate(2027, 4, 14), QDate(2027, 4, 21) };
    setUpCalendar(m_window->document(),
        [](CalendarModel &model) { model.cellAt(QDate(2027, 4, 29))->memo2 = QStringLiteral("ピクニック"); });
    for (const QDate &d : marked)
        click(d);
    m_window->monthView()->refreshMonthView(1);

    action("m_EDIT_DEFAULT")->trigger();
    for (const QDate &d : marked)
        QVERIFY(!m_model->cellAt(d)->isHoliday());
    QCOMPARE(m_model->cellAt(QDate(2027, 4, 29))->memo1, QStringLiteral("昭和の日"));
    QCOMPARE(m_model->cellAt(QDate(2027, 4, 29))->memo2, QString());

    action("m_EDIT_UNDO")->trigger();
    QCOMPARE(status(), QStringLiteral("一般的な休日のセットを元に戻しました。"));
    for (const QDate &d : marked) {
        QVERIFY(m_model->cellAt(d)->isHoliday());
        QVERIFY(cellOf(d)->maru()->isVisibleTo(m_window.get()));
    }
    QCOMPARE(m_model->cellAt(QDate(2027, 4, 29))->memo1, QString());
    QCOMPARE(cellOf(QDate(2027, 4, 29))->memo1()->text(), QString());
    QCOMPARE(m_model->cellAt(QDate(2027, 4, 29))->memo2, QStringLiteral("ピクニック"));
    // The three clicks are steps of their own, under the fill.
    action("m_EDIT_UNDO")->trigger();
    QVERIFY(!m_model->cellAt(marked.last())->isHoliday());
    action("m_EDIT_REDO")->trigger();
    action("m_EDIT_REDO")->trigger();
    QCOMPARE(status(), QStringLiteral("一般的な休日のセットをやり直しました。"));
    QCOMPARE(cellOf(QDate(2027, 4, 29))->memo1()->text(), QStringLiteral("昭和の日"));

    // What the window shows is what the file keeps.
    QVERIFY(m_window->close());
    CalendarModel reread;
    reread.fixPeriod(QDate(2027, 4, 1));
    reread.setWeekStart(0);
    loadDayData(reread, dayDataPath(m_dir->path()));
    for (QDate d = reread.period().firstDay; d <= reread.period().lastDay; d = d.addDays(1))
        QVERIFY2(*reread.cellAt(d) == *m_model->cellAt(d), qPrintable(d.toString()));
    m_window.reset();
}

void TestUndoMenu::memoWindowOkIsOneStep()
{
    const QDate day(2027, 4, 16);
    DayCellPanel *panel = cellOf(day);
    m_window->monthView()->setCurrentCell(panel->index());
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text1(0)"))->setText(QStringLiteral("遠足"));
        dialog->findChild<QLineEdit *>(QStringLiteral("Text1(1)"))->setText(QStringLiteral("雨天順延"));
        dialog->findChild<QPushButton *>(QStringLiteral("Command1(0)"))->click();
    });
    m_window->openDayMemo();
    QCOMPARE(m_model->cellAt(day)->memo1, QStringLiteral("遠足"));
    QCOMPARE(panel->memo1()->text(), QStringLiteral("遠足"));
    QCOMPARE(m_window->document().history().undoCount(), 1);
    action("m_EDIT_UNDO")->trigger();
    QCOMPARE(m_model->cellAt(day)->memo1, QString());
    QCOMPARE(m_model->cellAt(day)->memo2, QString());
    QCOMPARE(panel->memo1()->text(), QString());
    QCOMPARE(status(), QStringLiteral("2027/4/16 のメモの入力を元に戻しました。"));
}

void TestUndoMenu::memoWindowOkShowsTheShownLines_data()
{
    QTest::addColumn<QString>("memo1Flag");
    QTest::addColumn<QString>("memo2Flag");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("label2");
    QTest::newRow("both shown") << "True"
                                << "True"
                                << "新"
                                << "行"
                                << "新"
                                << "行";
    QTest::newRow("only line 2 shown") << "False"
                                       << "True"
                                       << "新"
                                       << "行"
                                       << ""
                                       << "行";
    QTest::newRow("only line 1 shown, first-run text") << "1"
                                                       << "False"
                                                       << "新"
                                                       << "行"
                                                       << "新"
                                                       << "";
    QTest::newRow("none shown") << "False"
                                << "False"
                                << "新"
                                << "行"
                                << ""
                                << "";
    QTest::newRow("both emptied") << "True"
                                  << "True"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("beyond CP932") << "True"
                                  << "True"
                                  << "😀 Ω"
                                  << "ẞ"
                                  << "😀 Ω"
                                  << "ẞ";
}

// The day's labels follow the lines the settings show, once OK has stored them.
void TestUndoMenu::memoWindowOkShowsTheShownLines()
{
    QFETCH(QString, memo1Flag);
    QFETCH(QString, memo2Flag);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(QString, label1);
    QFETCH(QString, label2);
    m_settings->save(Keys::Memo1Flag, memo1Flag);
    m_settings->save(Keys::Memo2Flag, memo2Flag);
    const QDate day(2027, 4, 16);
    setUpCalendar(
        m_window->document(), [&](CalendarModel &model) { model.cellAt(day)->memo1 = QStringLiteral("古い一"); });
    setUpCalendar(
        m_window->document(), [&](CalendarModel &model) { model.cellAt(day)->memo2 = QStringLiteral("古い二"); });
    DayCellPanel *panel = cellOf(day);
    m_window->monthView()->setCurrentCell(panel->index());
    QTimer::singleShot(0, this, [line1, line2] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text1(0)"))->setText(line1);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text1(1)"))->setText(line2);
        dialog->findChild<QPushButton *>(QStringLiteral("Command1(0)"))->click();
    });
    m_window->openDayMemo();
    QCOMPARE(m_model->cellAt(day)->memo1, line1);
    QCOMPARE(m_model->cellAt(day)->memo2, line2);
    QCOMPARE(panel->memo1()->text(), label1);
    QCOMPARE(panel->memo2()->text(), label2);
}

void TestUndoMenu::bulkInputIsOneStep()
{
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Right after opening: every Sunday and Saturday, working day.
        dialog->findChild<QRadioButton *>(QStringLiteral("ADo(0)"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    });
    m_window->openBulkInput();
    QVERIFY(m_model->cellAt(QDate(2027, 4, 3))->isHoliday());
    QVERIFY(m_model->cellAt(QDate(2028, 3, 26))->isHoliday());
    QCOMPARE(m_window->document().history().undoCount(), 1);
    action("m_EDIT_UNDO")->trigger();
    QVERIFY(!m_model->cellAt(QDate(2027, 4, 3))->isHoliday());
    QVERIFY(!m_model->cellAt(QDate(2028, 3, 26))->isHoliday());
    QVERIFY(!cellOf(QDate(2027, 4, 3))->maru()->isVisibleTo(m_window.get()));
    QCOMPARE(status(), QStringLiteral("休日の一括入力を元に戻しました。"));
}

void TestUndoMenu::undoShowsTheMonthOfItsDay()
{
    const QDate day(2027, 4, 20);
    click(day);
    m_window->monthView()->selectTab(9);
    QVERIFY(m_window->monthView()->cellOf(day) < 0);
    action("m_EDIT_UNDO")->trigger();
    QCOMPARE(m_window->monthView()->selectedTab(), 1);
    QVERIFY(!cellOf(day)->maru()->isVisibleTo(m_window.get()));
    QCOMPARE(status(), QStringLiteral("2027/4/20 の変更を元に戻しました。"));
}

void TestUndoMenu::undoOfADayBeforeThePeriodShowsTheFirstMonth()
{
    const QDate leading(2027, 3, 28);
    click(leading);
    QVERIFY(m_model->cellAt(leading)->isHoliday());
    m_window->monthView()->selectTab(5);
    action("m_EDIT_UNDO")->trigger();
    QCOMPARE(m_window->monthView()->selectedTab(), 1);
    QVERIFY(!cellOf(leading)->maru()->isVisibleTo(m_window.get()));
}

void TestUndoMenu::clickDuringTheFillChangesNothing()
{
    const QDate day(2027, 4, 8);
    bool undoOffered = true;
    m_messenger.onPump = [&](int pump) {
        if (pump != 10)
            return;
        undoOffered = action("m_EDIT_UNDO")->isEnabled() || action("m_EDIT_REDO")->isEnabled();
        click(day);
    };
    const int beeps = m_messenger.beeps;
    action("m_EDIT_DEFAULT")->trigger();
    m_messenger.onPump = nullptr;
    QVERIFY(!undoOffered);
    // The question's beep and the refused click's.
    QCOMPARE(m_messenger.beeps, beeps + 2);
    QVERIFY(!m_model->cellAt(day)->isHoliday());
    QCOMPARE(m_window->document().history().undoCount(), 1);
    QVERIFY(action("m_EDIT_UNDO")->isEnabled());
}

void TestUndoMenu::historyStartsEmptyAfterLoading()
{
    click(QDate(2027, 4, 8));
    QVERIFY(m_window->close());
    m_window.reset();
    m_model = nullptr;
    m_window = start();
    QVERIFY(m_model->cellAt(QDate(2027, 4, 8))->isHoliday());
    QVERIFY(!m_window->document().history().canUndo());
    QVERIFY(!action("m_EDIT_UNDO")->isEnabled());
}

QTEST_MAIN(TestUndoMenu)
#include "tst_undomenu.moc"
