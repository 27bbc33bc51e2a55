// SPDX-License-Identifier: MIT
// How the main window starts and ends: it asks and tells through the
// messenger and leaves the calendar's saving, rescuing and recovery to its
// document (tested without a window in tst_calendardocument).
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/recoverycopy.h"
#include "core/rescuefile.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "tests/calendarsetup.h"
#include "tests/fakemessenger.h"
#include "tests/mainwindowhome.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/monthview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestClosingSequence : public QObject, private MainWindowHome
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sessionSaveEndsNothing();
    void failedSessionSaveWritesARescueFileAndGoesOn();
    void interactiveCloseStillAsks();
    void startUpTellsWhatTheDocumentFinds_data();
    void startUpTellsWhatTheDocumentFinds();
    void recoveryOfferComesBeforeTheFirstTab();
    void failedSettingsSaveIsToldAndTheWindowCloses();

private:
    std::unique_ptr<MainWindow> start();
    QString recoveryDir() const { return m_dir->filePath(QStringLiteral("recovery")); }
};

void TestClosingSequence::init()
{
    QVERIFY(createHome());
}

void TestClosingSequence::cleanup()
{
    releaseHome();
}

std::unique_ptr<MainWindow> TestClosingSequence::start()
{
    return startWindow();
}

void TestClosingSequence::sessionSaveEndsNothing()
{
    auto window = start();
    window->monthView()->toggleDay(int(window->monthView()->gridStartDate().daysTo(QDate(2026, 1, 5))));
    window->move(200, 100);

    // As the session manager calls it when it only saves, or before a logout
    // that another program then cancels.
    window->saveForSession();
    QVERIFY(readFile(csvPath()).contains("1,#2026-01-05#,\"\",\"\",-1\r\n"));
    QCOMPARE(QSettings(m_settings->fileName(), QSettings::IniFormat).value("System/PosLeft").toString(),
        QStringLiteral("3000"));
    QVERIFY(!window->hasClosed());
    QVERIFY(window->holidayEngine() != nullptr);

    // The program goes on: later edits, the general fill, and a close that saves them.
    window->fillGeneralHolidays();
    window->monthView()->toggleDay(int(window->monthView()->gridStartDate().daysTo(QDate(2026, 1, 7))));
    QVERIFY(window->close());
    QVERIFY(window->hasClosed());
    const QByteArray file = readFile(csvPath());
    QVERIFY(file.contains("1,#2026-01-07#,\"\",\"\",-1\r\n"));
    QVERIFY(file.contains("1,#2026-11-23#,\""));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestClosingSequence::failedSessionSaveWritesARescueFileAndGoesOn()
{
    m_settings->save(Keys::Path, m_dir->filePath(QStringLiteral("no/such/folder")));
    auto window = start();
    window->saveForSession();
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    QCOMPARE(rescueFiles(rescueDir()).size(), 1);
    QVERIFY(!window->hasClosed());
    QVERIFY(window->holidayEngine() != nullptr);
}

void TestClosingSequence::interactiveCloseStillAsks()
{
    m_settings->save(Keys::Path, m_dir->filePath(QStringLiteral("no/such/folder")));
    auto window = start();
    setUpCalendar(window->document(),
        [&](CalendarModel &model) { model.cellAt(QDate(2026, 2, 11))->memo1 = QStringLiteral("大事な予定"); });
    m_messenger.answers = { false };
    QVERIFY(!window->close());
    QVERIFY(!window->hasClosed());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(rescueFiles(rescueDir()).isEmpty());
    // A signal arrives while the window stays open: now nobody can answer.
    window->document().setNobodyToAnswer();
    QVERIFY(window->close());
    QVERIFY(window->hasClosed());
    QVERIFY(window->document().lastSaveFailed());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    const QStringList rescues = rescueFiles(rescueDir());
    QCOMPARE(rescues.size(), 1);
    QCOMPARE(readFile(rescues[0]), writeDayData(*m_model));
}

void TestClosingSequence::startUpTellsWhatTheDocumentFinds_data()
{
    QTest::addColumn<QString>("found");
    QTest::newRow("a rescue file left") << "rescue";
    QTest::newRow("an unusable start month") << "start";
    QTest::newRow("a data folder that cannot be written") << "folder";
}

void TestClosingSequence::startUpTellsWhatTheDocumentFinds()
{
    QFETCH(QString, found);
    const QString rescue = rescueDir() + QStringLiteral("/PIKO-rescue-20261220-041500.CSV");
    const QString folder = m_dir->filePath(QStringLiteral("no/such/folder"));
    if (found == QLatin1String("rescue")) {
        QVERIFY(QDir().mkpath(rescueDir()));
        QFile file(rescue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
    } else if (found == QLatin1String("start")) {
        m_settings->save(Keys::Start, QStringLiteral("10000年6月"));
    } else {
        m_settings->save(Keys::Path, folder);
    }
    auto window = start();
    if (found == QLatin1String("folder")) {
        QVERIFY(m_messenger.informations.isEmpty());
        QCOMPARE(m_messenger.errors.size(), 1);
        QVERIFY(m_messenger.errors[0].contains(QDir::toNativeSeparators(folder)));
        m_messenger.answers = { true };
    } else {
        QVERIFY(m_messenger.errors.isEmpty());
        QCOMPARE(m_messenger.informations.size(), 1);
        if (found == QLatin1String("rescue")) {
            QVERIFY(m_messenger.informations[0].contains(QDir::toNativeSeparators(rescue)));
            QVERIFY(m_messenger.informations[0].contains(QDir::toNativeSeparators(csvPath())));
        } else {
            QVERIFY(m_messenger.informations[0].contains(QStringLiteral("10000年6月")));
        }
    }
    QVERIFY(window->close());
}

void TestClosingSequence::recoveryOfferComesBeforeTheFirstTab()
{
    CalendarModel saved;
    saved.setWeekStart(0);
    saved.fixPeriod(QDate(2026, 1, 1));
    saved.cellAt(QDate(2026, 1, 5))->memo1 = QStringLiteral("保存済み");
    QVERIFY(saveDayData(saved, csvPath()).ok);
    CalendarModel unsaved = saved;
    unsaved.cellAt(QDate(2026, 1, 6))->flag = -1;
    unsaved.cellAt(QDate(2026, 1, 7))->memo1 = QStringLiteral("未保存");
    const QString copy = Recovery::pathFor(recoveryDir(), csvPath());
    QVERIFY(QDir().mkpath(recoveryDir()));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(writeDayData(unsaved)), writeDayData(unsaved).size());
    file.close();

    m_messenger.answers = { true };
    auto window = startWindow(recoveryDir());
    QCOMPARE(m_messenger.questions, QStringList { Recovery::questionText() });
    QCOMPARE(m_messenger.beeps, 1);
    // The first month shown is the restored one.
    MonthView *view = window->monthView();
    QCOMPARE(view->selectedTab(), 1);
    QVERIFY(view->cell(view->cellOf(QDate(2026, 1, 6)))->isHoliday());
    QCOMPARE(view->cell(view->cellOf(QDate(2026, 1, 7)))->memo1()->text(), QStringLiteral("未保存"));
    QCOMPARE(view->cell(view->cellOf(QDate(2026, 1, 5)))->memo1()->text(), QStringLiteral("保存済み"));
    QVERIFY(!window->document().history().canUndo());
    // An edit in the window reaches the copy; the close writes PIKO.CSV and removes it.
    view->toggleDay(view->cellOf(QDate(2026, 1, 8)));
    QTRY_COMPARE(readFile(copy), writeDayData(*m_model));
    QVERIFY(window->close());
    QCOMPARE(readFile(csvPath()), writeDayData(*m_model));
    QCOMPARE(m_model->cellAt(QDate(2026, 1, 6))->flag, qint16(-1));
    QVERIFY(!QFile::exists(copy));
}

void TestClosingSequence::failedSettingsSaveIsToldAndTheWindowCloses()
{
    // A settings folder that is a plain file: nothing can be written there.
    QFile plain(m_dir->filePath(QStringLiteral("plainfile")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("plainfile/settings.ini")));
    auto window = start();
    QVERIFY(window->close());
    QVERIFY(window->hasClosed());
    QVERIFY(window->document().lastSaveFailed());
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY(m_messenger.errors[0].contains(QStringLiteral("設定を保存できませんでした。")));
    // The day data went where it belongs all the same.
    QVERIFY(QFile::exists(csvPath()));
}

QTEST_MAIN(TestClosingSequence)
#include "tst_closingsequence.moc"
