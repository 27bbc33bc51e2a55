// SPDX-License-Identifier: MIT
#include "core/calendarhistory.h"
#include "core/recoverycopy.h"
#include "ical/icalendarservice.h"
#include "tests/calendarsetup.h"
#include "tests/icalendarfixtures.h"
#include "tests/mainwindowhome.h"
#include "ui/icalendar/icalendarimportdialog.h"
#include "ui/icalendar/icalendarmenucommands.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {
IcsImport::ReadResult tripRead()
{
    return IcsImport::readCalendarFile(icalFixture(QStringLiteral("trip.ics")),
        CalendarPeriod::fromStartMonth(QDate(2027, 4, 1)), QTimeZone::systemTimeZone());
}

QStringList rows(const IcsImportDialog &dialog)
{
    QStringList lines;
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("EventList"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        lines << (item->checkState(0) == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + item->text(0)
                + QLatin1Char(' ') + item->text(1);
    }
    return lines;
}

QStringList summaries(const QList<IcsImport::Occurrence> &occurrences)
{
    QStringList texts;
    for (const IcsImport::Occurrence &occurrence : occurrences)
        texts << occurrence.summary;
    return texts;
}
} // namespace

class TestIcsImportDialog : public QObject, private MainWindowHome
{
    Q_OBJECT

    // The window as the window module sets it up, the iCalendar functions
    // given directly instead of through libpiko_ics.so.
    std::unique_ptr<MainWindow> startIcsWindow(const QString &recoveryFolder = {})
    {
        auto window = startWindow(recoveryFolder);
        window->icsCommands().setService([] { return &directIcsService(); });
        return window;
    }

private slots:
    void init();
    void cleanup() { releaseHome(); }
    void listsTheEventsAllTicked();
    void handsBackTheTickedEventsAndTheChoices();
    void countsFollowTheTicks_data();
    void countsFollowTheTicks();
    void showsTimesSkippedEventsAndTheEncoding();
    void offersAMemoLineThatIsShown_data();
    void offersAMemoLineThatIsShown();
    void fileMenuOffersBothCommands();
    void importIsOneUndoStepThatTheRecoveryCopyFollows();
    void cancelChangesNothing();
    void badFileIsReportedAndChangesNothing();
    void exportWritesTheFileOrReportsWhy();
    void saysSoWhenTheModuleCannotBeOpened_data();
    void saysSoWhenTheModuleCannotBeOpened();
};

void TestIcsImportDialog::init()
{
    QVERIFY(createHome());
    m_settings->save(Keys::Start, QStringLiteral("2027年4月"));
}

void TestIcsImportDialog::listsTheEventsAllTicked()
{
    const CalendarModel model = emptyCalendar2027();
    const IcsImportDialog dialog(tripRead(), model);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("iCalendar の読み込み"));
    QCOMPARE(rows(dialog),
        QStringList(
            { "[x] 2027/03/30～04/02 春休み", "[x] 2027/08/01～08/04 北海道旅行", "[x] 2027/08/03～08/04 キャンプ" }));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Counts"))->text(),
        QStringLiteral("期間内の予定 3 件、期間外の予定 0 件\n入れた予定 3 件"));
    QVERIFY(dialog.findChild<QTreeWidget *>(QStringLiteral("SkippedList")) == nullptr);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("Encoding")) == nullptr);
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("MemoLine(1)"))->isChecked());
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("MemoLine(0)"))->text(), QStringLiteral("メモ1"));
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("Existing(2)"))->isChecked());
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("Existing(2)"))->text(),
        QStringLiteral("後ろに「・」で続ける"));
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("Existing(0)"))->text(), QStringLiteral("残す"));
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("Existing(1)"))->text(), QStringLiteral("置き換える"));
    auto *holidays = dialog.findChild<QCheckBox *>(QStringLiteral("MarkHolidays"));
    QCOMPARE(holidays->text(), QStringLiteral("休日にする"));
    QVERIFY(!holidays->isChecked());
    const IcsImport::Options options = dialog.options();
    QCOMPARE(options.memoLine, 2);
    QCOMPARE(options.existing, IcsImport::Existing::Append);
    QVERIFY(!options.markHolidays);
}

void TestIcsImportDialog::handsBackTheTickedEventsAndTheChoices()
{
    const CalendarModel model = emptyCalendar2027();
    IcsImportDialog dialog(tripRead(), model);
    dialog.findChild<QTreeWidget *>(QStringLiteral("EventList"))->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dialog.findChild<QRadioButton *>(QStringLiteral("MemoLine(0)"))->click();
    dialog.findChild<QRadioButton *>(QStringLiteral("Existing(1)"))->click();
    dialog.findChild<QCheckBox *>(QStringLiteral("MarkHolidays"))->click();
    QCOMPARE(summaries(dialog.chosenOccurrences()), QStringList({ "春休み", "キャンプ" }));
    const IcsImport::Options options = dialog.options();
    QCOMPARE(options.memoLine, 1);
    QCOMPARE(options.existing, IcsImport::Existing::Replace);
    QVERIFY(options.markHolidays);
}

void TestIcsImportDialog::countsFollowTheTicks_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<QString>("allTicked");
    QTest::newRow("appended") << int(IcsImport::Existing::Append) << "入れた予定 3 件";
    QTest::newRow("kept: the trip's first day finds its line taken")
        << int(IcsImport::Existing::Keep) << "入れた予定 2 件、メモがすでにあり入れなかった予定 1 件";
}

void TestIcsImportDialog::countsFollowTheTicks()
{
    QFETCH(int, existing);
    QFETCH(QString, allTicked);
    CalendarModel model = emptyCalendar2027();
    for (QDate day(2027, 4, 1); day <= QDate(2027, 4, 2); day = day.addDays(1))
        model.cellAt(day)->memo2 = QStringLiteral("始業式");
    IcsImportDialog dialog(tripRead(), model);
    dialog.findChild<QRadioButton *>(QStringLiteral("Existing(%1)").arg(existing))->click();
    auto *counts = dialog.findChild<QLabel *>(QStringLiteral("Counts"));
    const auto applied = [counts] { return counts->text().section(QLatin1Char('\n'), 1); };
    QCOMPARE(applied(), allTicked);
    dialog.findChild<QPushButton *>(QStringLiteral("SelectNone"))->click();
    QCOMPARE(rows(dialog),
        QStringList(
            { "[ ] 2027/03/30～04/02 春休み", "[ ] 2027/08/01～08/04 北海道旅行", "[ ] 2027/08/03～08/04 キャンプ" }));
    QCOMPARE(applied(), QStringLiteral("入れた予定 0 件"));
    QVERIFY(dialog.chosenOccurrences().isEmpty());
    dialog.findChild<QTreeWidget *>(QStringLiteral("EventList"))->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(applied(), QStringLiteral("入れた予定 1 件"));
    dialog.findChild<QPushButton *>(QStringLiteral("SelectAll"))->click();
    QCOMPARE(applied(), allTicked);
    QCOMPARE(dialog.chosenOccurrences().size(), 3);
    // The counts are a trial: the calendar itself is untouched.
    QCOMPARE(model.cellAt(QDate(2027, 8, 1))->memo2, QString());
}

void TestIcsImportDialog::showsTimesSkippedEventsAndTheEncoding()
{
    const CalendarModel model = emptyCalendar2027();
    const CalendarPeriod period = model.period();
    const IcsImportDialog timed(
        IcsImport::readCalendarFile(icalFixture(QStringLiteral("midnight.ics")), period, QTimeZone("Asia/Tokyo")),
        model);
    QCOMPARE(rows(timed),
        QStringList({ "[x] 2027/07/10 22:00～07/11 夜行バス", "[x] 2027/07/12 20:00 夕食会",
            "[x] 2027/07/15 00:00 ニューヨークと電話", "[x] 2027/07/16 23:30～07/17 流星群" }));

    const IcsImportDialog broken(
        IcsImport::readCalendarFile(icalFixture(QStringLiteral("somebroken.ics")), period, QTimeZone("Asia/Tokyo")),
        model);
    auto *skipped = broken.findChild<QTreeWidget *>(QStringLiteral("SkippedList"));
    QVERIFY(skipped != nullptr);
    QStringList lines;
    for (int i = 0; i < skipped->topLevelItemCount(); ++i)
        lines << skipped->topLevelItem(i)->text(0) + QLatin1Char(' ') + skipped->topLevelItem(i)->text(1);
    QCOMPARE(lines, QStringList({ "9 DTSTART が読めません", "14 DTSTART がありません", "18 RRULE が読めません" }));

    const IcsImportDialog shiftJis(
        IcsImport::readCalendarFile(icalFixture(QStringLiteral("shiftjis.ics")), period, QTimeZone("Asia/Tokyo")),
        model);
    auto *encoding = shiftJis.findChild<QLabel *>(QStringLiteral("Encoding"));
    QVERIFY(encoding != nullptr);
    QCOMPARE(encoding->text(), QStringLiteral("UTF-8 ではないため Shift_JIS (CP932) として読みました。"));
}

void TestIcsImportDialog::offersAMemoLineThatIsShown_data()
{
    QTest::addColumn<bool>("line1Shown");
    QTest::addColumn<bool>("line2Shown");
    QTest::addColumn<int>("offered");
    QTest::newRow("both lines shown") << true << true << 2;
    QTest::newRow("only line 1 shown") << true << false << 1;
    QTest::newRow("only line 2 shown") << false << true << 2;
    QTest::newRow("neither shown") << false << false << 2;
}

void TestIcsImportDialog::offersAMemoLineThatIsShown()
{
    QFETCH(bool, line1Shown);
    QFETCH(bool, line2Shown);
    QFETCH(int, offered);
    m_settings->saveBoolean(Keys::Memo1Flag, line1Shown);
    m_settings->saveBoolean(Keys::Memo2Flag, line2Shown);
    auto window = startIcsWindow();
    int ticked = 0;
    QVERIFY(
        window->icsCommands().importFile(icalFixture(QStringLiteral("trip.ics")), [&ticked](IcsImportDialog &dialog) {
            ticked = dialog.options().memoLine;
            return true;
        }));
    QCOMPARE(ticked, offered);
    const DayCell *camp = m_model->cellAt(QDate(2027, 8, 3));
    QCOMPARE(offered == 1 ? camp->memo1 : camp->memo2, QStringLiteral("北海道旅行・キャンプ"));
}

void TestIcsImportDialog::fileMenuOffersBothCommands()
{
    auto window = startIcsWindow();
    QStringList items;
    for (QAction *action : window->findChild<QMenu *>(QStringLiteral("m_FILE"))->actions())
        items << action->objectName() + QLatin1Char(' ') + action->text();
    QCOMPARE(items,
        QStringList({ "m_FILE_PAGE ﾍﾟｰｼﾞ設定(&T)", "m_FILE_PRINT 印刷(&P)", "m_FILE_ICAL_dum ",
            "m_FILE_ICAL_IN iCalendar の読み込み(&I)...", "m_FILE_ICAL_OUT iCalendar に書き出し(&E)...", "m_FILE_dum ",
            "m_FILE_X 終了(&X)" }));
}

void TestIcsImportDialog::importIsOneUndoStepThatTheRecoveryCopyFollows()
{
    QTemporaryDir recovery;
    auto window = startIcsWindow(recovery.path());
    setUpCalendar(window->document(), [&](CalendarModel &model) {
        *model.cellAt(QDate(2027, 8, 3)) = DayCell { 0, QString(), QStringLiteral("買い物") };
    });
    const int stepsBefore = window->document().history().undoCount();
    const int writesBefore = window->document().recoveryCopy()->writeCount();
    const bool imported
        = window->icsCommands().importFile(icalFixture(QStringLiteral("trip.ics")), [](IcsImportDialog &dialog) {
              dialog.findChild<QTreeWidget *>(QStringLiteral("EventList"))
                  ->topLevelItem(0)
                  ->setCheckState(0, Qt::Unchecked);
              return true;
          });
    QVERIFY(imported);
    QCOMPARE(window->document().history().undoCount(), stepsBefore + 1);
    QCOMPARE(window->document().history().undoText(), IcsImport::stepText());
    QCOMPARE(m_model->cellAt(QDate(2027, 8, 1))->memo2, QStringLiteral("北海道旅行"));
    QCOMPARE(m_model->cellAt(QDate(2027, 8, 3))->memo2, QStringLiteral("買い物・北海道旅行・キャンプ"));
    QCOMPARE(m_model->cellAt(QDate(2027, 4, 1))->memo2, QString());
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("StatusBar1.Panels(1)"))->text(),
        QStringLiteral("「trip.ics」: 入れた予定 2 件"));
    QVERIFY(window->document().recoveryCopy()->writeCount() > writesBefore
        || window->document().recoveryCopy()->writePending());

    window->document().history().undo();
    QCOMPARE(window->document().history().undoCount(), stepsBefore);
    QCOMPARE(m_model->cellAt(QDate(2027, 8, 1))->memo2, QString());
    QCOMPARE(m_model->cellAt(QDate(2027, 8, 3))->memo2, QStringLiteral("買い物"));
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestIcsImportDialog::cancelChangesNothing()
{
    auto window = startIcsWindow();
    const int stepsBefore = window->document().history().undoCount();
    QVERIFY(!window->icsCommands().importFile(
        icalFixture(QStringLiteral("trip.ics")), [](IcsImportDialog &) { return false; }));
    QCOMPARE(window->document().history().undoCount(), stepsBefore);
    QCOMPARE(m_model->cellAt(QDate(2027, 8, 1))->memo2, QString());
}

void TestIcsImportDialog::badFileIsReportedAndChangesNothing()
{
    auto window = startIcsWindow();
    const int stepsBefore = window->document().history().undoCount();
    bool shown = false;
    QVERIFY(
        !window->icsCommands().importFile(icalFixture(QStringLiteral("truncated.ics")), [&shown](IcsImportDialog &) {
            shown = true;
            return true;
        }));
    QVERIFY(!shown);
    QCOMPARE(
        m_messenger.errors, QStringList({ "「truncated.ics」は途中で切れているか壊れているため読み込めません。" }));
    QCOMPARE(window->document().history().undoCount(), stepsBefore);
    QCOMPARE(m_messenger.busyDepth, 0);
}

void TestIcsImportDialog::exportWritesTheFileOrReportsWhy()
{
    auto window = startIcsWindow();
    setUpCalendar(window->document(),
        [&](CalendarModel &model) { model.cellAt(QDate(2027, 5, 3))->memo1 = QStringLiteral("運動会"); });
    const QString path = m_dir->filePath(QStringLiteral("out.ics"));
    QVERIFY(window->icsCommands().exportFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("SUMMARY:運動会\r\n")));
    QVERIFY(m_messenger.errors.isEmpty());

    const QString nowhere = m_dir->filePath(QStringLiteral("no/such/folder/out.ics"));
    QVERIFY(!window->icsCommands().exportFile(nowhere));
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY(m_messenger.errors.first().startsWith(
        QStringLiteral("「") + nowhere + QStringLiteral("」に書き出せません。\n")));
}

void TestIcsImportDialog::saysSoWhenTheModuleCannotBeOpened_data()
{
    QTest::addColumn<bool>("importing");
    QTest::newRow("import") << true;
    QTest::newRow("export") << false;
}

void TestIcsImportDialog::saysSoWhenTheModuleCannotBeOpened()
{
    QFETCH(bool, importing);
    auto window = startWindow();
    window->icsCommands().setService([] { return static_cast<const IcsService *>(nullptr); });
    const int stepsBefore = window->document().history().undoCount();
    const QString path = m_dir->filePath(QStringLiteral("out.ics"));
    const bool done = importing ? window->icsCommands().importFile(
                          icalFixture(QStringLiteral("trip.ics")), [](IcsImportDialog &) { return true; })
                                : window->icsCommands().exportFile(path);
    QVERIFY(!done);
    QCOMPARE(m_messenger.errors, QStringList { IcsCommands::unavailableText() });
    QCOMPARE(window->document().history().undoCount(), stepsBefore);
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestIcsImportDialog)
#include "tst_icalendarimportdialog.moc"
