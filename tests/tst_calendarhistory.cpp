// SPDX-License-Identifier: MIT
#include "core/bulkinput.h"
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "holidays/generalholidayfill.h"
#include "holidays/holidayclass.h"
#include "tests/fakemessenger.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(CalendarChange)

namespace {
using Edit = std::function<bool(CalendarHistory &, CalendarModel &)>;

// A calendar from April 2027, weeks from Sunday, with hand-made marks and
// memos, a month picture, and a holiday on 2027/5/3.
void fillCalendar(CalendarModel &model)
{
    model.fixPeriod(QDate(2027, 4, 1));
    model.setWeekStart(0);
    *model.cellAt(QDate(2027, 4, 14)) = DayCell { -1, QStringLiteral("創立記念日"), QStringLiteral("休業") };
    *model.cellAt(QDate(2027, 5, 3)) = DayCell { -1, QStringLiteral("憲法記念日"), QString() };
    *model.cellAt(QDate(2027, 6, 2)) = DayCell { 0, QString(), QStringLiteral("棚卸し") };
    model.month(1) = MonthRecord { QStringLiteral("/pictures/may.jpg"), QStringLiteral("連休") };
}

QList<DayCell> cellsOf(const CalendarModel &model)
{
    QList<DayCell> cells;
    for (int i = 0; i < CalendarModel::DayCount; ++i)
        cells << model.cell(i);
    return cells;
}

QList<MonthRecord> monthsOf(const CalendarModel &model)
{
    QList<MonthRecord> months;
    for (int i = 0; i < CalendarModel::MonthCount; ++i)
        months << model.month(i);
    return months;
}
} // namespace

class TestCalendarHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stepOfEachKind_data();
    void stepOfEachKind();
    void statusTexts_data();
    void statusTexts();
    void startsEmpty();
    void unchangedCalendarMakesNoStep_data();
    void unchangedCalendarMakesNoStep();
    void keepsAtMostAHundredSteps();
    void newChangeClearsRedo();
    void noChangeWhileAnotherRuns();
    void changesAreAnnounced();
    void fillAnsweredNoMakesNoStep();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeMessenger m_messenger;
    std::unique_ptr<HolidayClass> m_engine;
};

void TestCalendarHistory::initTestCase()
{
    qRegisterMetaType<CalendarChange>();
    QVERIFY(QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        m_dir.filePath(QStringLiteral("Holiday.ini"))));
}

void TestCalendarHistory::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_settings->writeFirstRunDefaults(100, 100);
    m_messenger = FakeMessenger();
    m_engine = std::make_unique<HolidayClass>(m_dir.path(), m_messenger);
}

void TestCalendarHistory::stepOfEachKind_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("changedDays");
    QTest::addColumn<int>("changedMonths");

    QTest::newRow("a click on a working day") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return toggleDay(history, model, QDate(2027, 5, 4));
    }) << "2027/5/4 の変更" << 1 << 0;
    QTest::newRow("a click on a holiday") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return toggleDay(history, model, QDate(2027, 5, 3));
    }) << "2027/5/3 の変更" << 1 << 0;
    QTest::newRow("a leading day of the first grid") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return toggleDay(history, model, QDate(2027, 3, 28));
    }) << "2027/3/28 の変更" << 1 << 0;
    QTest::newRow("OK in the day memo window") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return setDayMemo(history, model, QDate(2027, 4, 14), QStringLiteral("開校記念日"), QString());
    }) << "2027/4/14 のメモの入力" << 1 << 0;
    QTest::newRow("OK in the month picture window") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return setMonthRecord(history, model, 1, MonthRecord { QStringLiteral("/pictures/koi.jpg"), QString() });
    }) << "2027/5 の画像とメモの設定" << 0 << 1;
    QTest::newRow("the bulk input") << Edit([](CalendarHistory &history, CalendarModel &model) {
        BulkInputChoice choice;
        choice.action = BulkInputChoice::Action::Holiday; // every Sunday and Saturday
        return history.record(bulkInputText(), [&] { BulkInput::apply(model, choice); });
    }) << "休日の一括入力" << 0 << 0;
}

void TestCalendarHistory::stepOfEachKind()
{
    QFETCH(Edit, edit);
    QFETCH(QString, text);
    QFETCH(int, changedDays);
    QFETCH(int, changedMonths);
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    const QList<DayCell> cellsBefore = cellsOf(model);
    const QList<MonthRecord> monthsBefore = monthsOf(model);

    QSignalSpy changes(&history, &CalendarHistory::calendarChanged);
    QVERIFY(edit(history, model));
    QCOMPARE(history.undoCount(), 1);
    QCOMPARE(history.undoText(), text);
    QCOMPARE(changes.size(), 1);
    const CalendarChange done = changes.takeFirst().at(0).value<CalendarChange>();
    if (changedDays > 0)
        QCOMPARE(done.dates.size(), changedDays);
    QCOMPARE(done.months.size(), changedMonths);
    const QList<DayCell> cellsAfter = cellsOf(model);
    const QList<MonthRecord> monthsAfter = monthsOf(model);
    QVERIFY(cellsAfter != cellsBefore || monthsAfter != monthsBefore);

    history.undo();
    QCOMPARE(cellsOf(model), cellsBefore);
    QCOMPARE(monthsOf(model), monthsBefore);
    QVERIFY(!history.canUndo());
    QCOMPARE(history.redoText(), text);

    history.redo();
    QCOMPARE(cellsOf(model), cellsAfter);
    QCOMPARE(monthsOf(model), monthsAfter);
    QVERIFY(!history.canRedo());
}

void TestCalendarHistory::statusTexts_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("undone");
    QTest::addColumn<QString>("redone");
    QTest::newRow("day") << dayChangeText(QDate(2027, 5, 3)) << "2027/5/3 の変更を元に戻しました。"
                         << "2027/5/3 の変更をやり直しました。";
    QTest::newRow("memo") << dayMemoChangeText(QDate(2027, 10, 31)) << "2027/10/31 のメモの入力を元に戻しました。"
                          << "2027/10/31 のメモの入力をやり直しました。";
    QTest::newRow("fill") << generalHolidayFillText() << "一般的な休日のセットを元に戻しました。"
                          << "一般的な休日のセットをやり直しました。";
    QTest::newRow("bulk") << bulkInputText() << "休日の一括入力を元に戻しました。"
                          << "休日の一括入力をやり直しました。";
    QTest::newRow("month") << monthRecordChangeText(QDate(2028, 1, 1)) << "2028/1 の画像とメモの設定を元に戻しました。"
                           << "2028/1 の画像とメモの設定をやり直しました。";
}

void TestCalendarHistory::statusTexts()
{
    QFETCH(QString, step);
    QFETCH(QString, undone);
    QFETCH(QString, redone);
    QCOMPARE(undoneStatusText(step), undone);
    QCOMPARE(redoneStatusText(step), redone);
}

void TestCalendarHistory::startsEmpty()
{
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    QVERIFY(!history.canUndo());
    QVERIFY(!history.canRedo());
    history.undo();
    history.redo();
    QCOMPARE(model.cellAt(QDate(2027, 5, 3))->memo1, QStringLiteral("憲法記念日"));
}

void TestCalendarHistory::unchangedCalendarMakesNoStep_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("memo OK with the same lines") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return setDayMemo(history, model, QDate(2027, 5, 3), QStringLiteral("憲法記念日"), QString());
    });
    QTest::newRow("month OK with the same record") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return setMonthRecord(history, model, 1, model.month(1));
    });
    QTest::newRow("a date without a cell") << Edit(
        [](CalendarHistory &history, CalendarModel &model) { return toggleDay(history, model, QDate(2029, 1, 1)); });
    QTest::newRow("a month outside the calendar") << Edit([](CalendarHistory &history, CalendarModel &model) {
        return setMonthRecord(history, model, 12, MonthRecord { QStringLiteral("x.bmp"), QString() });
    });
}

void TestCalendarHistory::unchangedCalendarMakesNoStep()
{
    QFETCH(Edit, edit);
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    QVERIFY(toggleDay(history, model, QDate(2027, 7, 7)));
    history.undo();
    QVERIFY(!edit(history, model));
    // Nothing was pushed, so the redo of the earlier step is still there.
    QVERIFY(history.canRedo());
    QVERIFY(!history.canUndo());
}

void TestCalendarHistory::keepsAtMostAHundredSteps()
{
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    const QDate first = QDate(2027, 4, 1);
    for (int i = 0; i < 101; ++i)
        QVERIFY(toggleDay(history, model, first.addDays(i)));
    QCOMPARE(history.undoCount(), CalendarHistory::StepLimit);
    for (int i = 0; i < 100; ++i) {
        QVERIFY(history.canUndo());
        history.undo();
    }
    QVERIFY(!history.canUndo());
    // The oldest change has fallen out and stays; every later one is undone.
    QVERIFY(model.cellAt(first)->isHoliday());
    for (int i = 1; i < 101; ++i) {
        const QDate d = first.addDays(i);
        QCOMPARE(model.cellAt(d)->isHoliday(), d == QDate(2027, 4, 14) || d == QDate(2027, 5, 3));
    }
}

void TestCalendarHistory::newChangeClearsRedo()
{
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    QVERIFY(toggleDay(history, model, QDate(2027, 8, 1)));
    QVERIFY(toggleDay(history, model, QDate(2027, 8, 2)));
    history.undo();
    QVERIFY(history.canRedo());
    QVERIFY(setDayMemo(history, model, QDate(2027, 8, 3), QStringLiteral("花火"), QString()));
    QVERIFY(!history.canRedo());
    QCOMPARE(history.undoCount(), 2);
    history.redo();
    QVERIFY(!model.cellAt(QDate(2027, 8, 2))->isHoliday());
}

void TestCalendarHistory::noChangeWhileAnotherRuns()
{
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    QVERIFY(toggleDay(history, model, QDate(2027, 9, 1)));
    bool nestedAccepted = true;
    bool undoOffered = true;
    QVERIFY(history.record(QStringLiteral("long"), [&] {
        model.cellAt(QDate(2027, 9, 2))->flag = -1;
        // A click delivered while the long command lets events through.
        nestedAccepted = toggleDay(history, model, QDate(2027, 9, 3));
        undoOffered = history.canUndo();
        history.undo();
    }));
    QVERIFY(!nestedAccepted);
    QVERIFY(!undoOffered);
    QVERIFY(!model.cellAt(QDate(2027, 9, 3))->isHoliday());
    QVERIFY(model.cellAt(QDate(2027, 9, 1))->isHoliday());
    QCOMPARE(history.undoCount(), 2);
}

void TestCalendarHistory::changesAreAnnounced()
{
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    QSignalSpy changes(&history, &CalendarHistory::calendarChanged);
    QVERIFY(toggleDay(history, model, QDate(2027, 5, 3)));
    history.undo();
    history.redo();
    QCOMPARE(changes.size(), 3);
    const QList<CalendarChange::Kind> kinds { CalendarChange::Kind::Done, CalendarChange::Kind::Undone,
        CalendarChange::Kind::Redone };
    for (int i = 0; i < 3; ++i) {
        const CalendarChange change = changes.at(i).at(0).value<CalendarChange>();
        QCOMPARE(change.kind, kinds.at(i));
        QCOMPARE(change.dates, QList<QDate> { QDate(2027, 5, 3) });
        QCOMPARE(change.text, QStringLiteral("2027/5/3 の変更"));
    }
}

void TestCalendarHistory::fillAnsweredNoMakesNoStep()
{
    CalendarModel model;
    fillCalendar(model);
    CalendarHistory history(model);
    m_messenger.answers = { false, true };
    const auto fill = [&] { fillGeneralHolidays(model, *m_engine, *m_settings, m_messenger, nullptr, nullptr); };
    QVERIFY(!history.record(generalHolidayFillText(), fill));
    QVERIFY(!history.canUndo());

    const QList<DayCell> before = cellsOf(model);
    QVERIFY(history.record(generalHolidayFillText(), fill));
    // The whole fill is one step: one undo brings back every hand-made mark and memo.
    QCOMPARE(model.cellAt(QDate(2027, 4, 14))->memo1, QString());
    QVERIFY(model.cellAt(QDate(2027, 4, 29))->isHoliday());
    QCOMPARE(history.undoCount(), 1);
    history.undo();
    QCOMPARE(cellsOf(model), before);
    history.redo();
    QVERIFY(model.cellAt(QDate(2027, 4, 29))->isHoliday());
    QVERIFY(!model.cellAt(QDate(2027, 4, 14))->isHoliday());
}

QTEST_GUILESS_MAIN(TestCalendarHistory)
#include "tst_calendarhistory.moc"
