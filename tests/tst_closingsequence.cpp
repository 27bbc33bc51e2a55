// SPDX-License-Identifier: MIT
// How the main window ends: a session save that ends nothing, a close where
// nobody can answer, and the rescue file it leaves.
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/rescuefile.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "tests/fakemessenger.h"
#include "tests/mainwindowhome.h"
#include "tests/smallfilesystem.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/monthview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    void closeWithNobodyToAnswerWritesARescueFile();
    void failedSessionSaveWritesARescueFileAndGoesOn();
    void interactiveCloseStillAsks();
    void nextStartTellsWhereTheRescueFileIs();
    void failedSettingsSaveIsToldAndTheWindowCloses();
    void fullDiskAtTheCloseAsksAndKeepsTheOldFile();
    void unusableStartMonthKeepsTheDataFile_data();
    void unusableStartMonthKeepsTheDataFile();

private:
    std::unique_ptr<MainWindow> start();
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
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 5))));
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
    window->monthView()->toggleDay(int(m_model.gridStartDate.daysTo(QDate(2026, 1, 7))));
    QVERIFY(window->close());
    QVERIFY(window->hasClosed());
    const QByteArray file = readFile(csvPath());
    QVERIFY(file.contains("1,#2026-01-07#,\"\",\"\",-1\r\n"));
    QVERIFY(file.contains("1,#2026-11-23#,\""));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestClosingSequence::closeWithNobodyToAnswerWritesARescueFile()
{
    m_settings->save(Keys::Path, m_dir->filePath(QStringLiteral("no/such/folder")));
    auto window = start();
    m_model.cellAt(QDate(2026, 2, 11))->memo1 = QStringLiteral("大事な予定");
    window->document().setNobodyToAnswer();
    QVERIFY(window->close());
    QVERIFY(window->hasClosed());
    QVERIFY(window->document().lastSaveFailed());
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    const QStringList rescues = rescueFiles(rescueDir());
    QCOMPARE(rescues.size(), 1);
    QVERIFY(QFileInfo(rescues[0]).fileName().contains(QRegularExpression("^PIKO-rescue-\\d{8}-\\d{6}\\.CSV$")));
    QCOMPARE(readFile(rescues[0]), writeDayData(m_model));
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
    m_messenger.answers = { false };
    QVERIFY(!window->close());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(rescueFiles(rescueDir()).isEmpty());
    // A signal arrives while the window stays open: now nobody can answer.
    window->document().setNobodyToAnswer();
    QVERIFY(window->close());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QCOMPARE(rescueFiles(rescueDir()).size(), 1);
}

void TestClosingSequence::nextStartTellsWhereTheRescueFileIs()
{
    QVERIFY(QDir().mkpath(rescueDir()));
    const QString rescue = rescueDir() + QStringLiteral("/PIKO-rescue-20261220-041500.CSV");
    QFile file(rescue);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto window = start();
    QCOMPARE(m_messenger.informations.size(), 1);
    QVERIFY(m_messenger.informations[0].contains(QDir::toNativeSeparators(rescue)));
    QVERIFY(m_messenger.informations[0].contains(QDir::toNativeSeparators(csvPath())));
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
    QVERIFY(m_messenger.errors[0].contains(QStringLiteral("plainfile")));
    // The day data went where it belongs all the same.
    QVERIFY(QFile::exists(csvPath()));
}

void TestClosingSequence::fullDiskAtTheCloseAsksAndKeepsTheOldFile()
{
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    m_settings->save(Keys::Path, disk.path());
    CalendarModel before;
    before.fixPeriod(QDate(2026, 1, 1));
    for (QDate d(2026, 1, 1); d < QDate(2026, 10, 1); d = d.addDays(1))
        before.cellAt(d)->memo1 = QStringLiteral("予定");
    const QString csv = disk.filePath(QStringLiteral("PIKO.CSV"));
    QVERIFY(saveDayData(before, csv).ok);
    const QByteArray old = readFile(csv);
    QVERIFY(disk.fillLeaving(4096));

    auto window = start();
    window->monthView()->toggleDay(10);
    m_messenger.answers = { false };
    QVERIFY(!window->close());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(m_messenger.errorQuestions[0].contains(QDir::toNativeSeparators(csv)));
    QCOMPARE(readFile(csv), old);
    // Room again: the next close saves the edit.
    disk.freeAll();
    QVERIFY(window->close());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(readFile(csv) != old);
    QCOMPARE(readFile(csv), writeDayData(m_model));
}

void TestClosingSequence::unusableStartMonthKeepsTheDataFile_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("dayChanged");
    QTest::newRow("after the year 9999, untouched") << "10000年6月" << false;
    QTest::newRow("ending after 9999, untouched") << "9997年10月" << false;
    QTest::newRow("before the year 100, untouched") << "100年1月" << false;
    QTest::newRow("no month, untouched") << "来年" << false;
    QTest::newRow("after 9999, a day changed") << "10000年6月" << true;
}

void TestClosingSequence::unusableStartMonthKeepsTheDataFile()
{
    QFETCH(QString, stored);
    QFETCH(bool, dayChanged);
    // The data of the period last used.
    CalendarModel before;
    before.fixPeriod(QDate(9997, 6, 1));
    before.setFirstCellDate(before.computeFirstCellDate());
    before.cellAt(QDate(9997, 7, 7))->memo1 = QStringLiteral("七夕");
    QVERIFY(saveDayData(before, csvPath()).ok);
    const QByteArray kept = readFile(csvPath());
    m_settings->save(Keys::Start, stored);

    auto window = start();
    QCOMPARE(m_messenger.informations.size(), 1);
    QVERIFY2(m_messenger.informations.first().contains(stored), qPrintable(m_messenger.informations.first()));
    QVERIFY(CalendarPeriod::fitsSupportedYears(m_model.period().firstDay));
    if (dayChanged)
        window->monthView()->toggleDay(10);
    QVERIFY(window->close());
    if (dayChanged)
        QVERIFY(readFile(csvPath()) != kept);
    else
        QCOMPARE(readFile(csvPath()), kept);
    // The setting itself is left for the user to see.
    QCOMPARE(m_settings->text(Keys::Start), stored);
}

QTEST_MAIN(TestClosingSequence)
#include "tst_closingsequence.moc"
