// SPDX-License-Identifier: MIT
// The open calendar without a window: loading, the recovery copy and its
// offer, the checked save, the rescue file, the settings save and the
// notices told at the start.
#include "core/calendardocument.h"
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/recoverycopy.h"
#include "core/rescuefile.h"
#include "core/settingsstore.h"
#include "tests/fakemessenger.h"
#include "tests/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Gives an empty array both for a file that can't be opened and for an empty one. A comparison
// with non-empty contents therefore also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The flush is part of the result because write() may only fill
// the buffer, so a failure on the disk would otherwise surface after the return.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.flush();
}

// Period and week start are the ones open() sets up, so the bytes writeDayData() makes of this
// model can be compared with those of a calendar opened by a test.
CalendarModel january2026()
{
    CalendarModel model;
    model.fixPeriod(QDate(2026, 1, 1));
    model.setWeekStart(0);
    return model;
}
} // namespace

// Runs CalendarDocument against real files in a temporary folder, with a fake messenger in place
// of message boxes. A test prepares files and settings, queues its answers in m_messenger, calls
// open(), edits and saves, then compares the files on disk with writeDayData() of the model. The
// document works on m_model, *m_settings and m_messenger themselves, so tests read its effects
// there, and these must not be replaced while a document still uses them.
class TestCalendarDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadReadsTheDataFolderOfTheSettings();
    void editsReachTheCopyAndASaveRemovesIt();
    void monthRecordAloneReachesTheCopy_data();
    void monthRecordAloneReachesTheCopy();
    void copyThatCannotBeWrittenIsToldOnce();
    void failedSaveAsks_data();
    void failedSaveAsks();
    void failedSaveWithNobodyToAnswerWritesARescueFile();
    void fullDiskAsksAndKeepsTheOldFile();
    void failedSettingsSave_data();
    void failedSettingsSave();
    void recoveryOffer_data();
    void recoveryOffer();
    void damagedCopyIsNotOffered_data();
    void damagedCopyIsNotOffered();
    void dataFolderThatCannotBeWrittenIsTold_data();
    void dataFolderThatCannotBeWrittenIsTold();
    void noticeOfRescueFiles();
    void unusableStartMonthKeepsTheDataFile_data();
    void unusableStartMonthKeepsTheDataFile();
    void editsAreStepsOfTheHistory();

private:
    // Opens the calendar of the stored start month (January 2026 unless a
    // test stores another) from dataFolder.
    std::unique_ptr<CalendarDocument> open(const QString &dataFolder);
    // Usable only between init() and cleanup(), because m_dir is null outside them.
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data")); }
    // Belongs to the default data folder. The copy's path depends on the path of the data file, so
    // tests that open another folder work out their own with Recovery::pathFor().
    QString recoveryPath() const { return Recovery::pathFor(m_recoveryDir, dayDataPath(dataFolder())); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    QString m_rescueDir;
    QString m_recoveryDir;
    CalendarModel m_model;
    FakeMessenger m_messenger;
};

void TestCalendarDocument::initTestCase()
{
    // Fixes the default locale, so that text formatted with it does not depend on the machine
    // running the tests.
    QLocale::setDefault(QLocale::c());
}

// Qt Test calls this before each test function and again for each data row, so no row sees the
// files, settings or messages of the one before.
void TestCalendarDocument::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(dataFolder()));
    // The rescue and recovery folders are only named here, not created.
    // copyThatCannotBeWrittenIsToldOnce() depends on that, as it puts a plain file at the recovery
    // path, and other tests make the folder when they need it.
    m_rescueDir = m_dir->filePath(QStringLiteral("rescue"));
    m_recoveryDir = m_dir->filePath(QStringLiteral("recovery"));
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings->writeFirstRunDefaults(100, 100);
    // Stored after the first-run defaults, so January 2026 stands whatever start month those
    // contain.
    m_settings->save(Keys::Start, QStringLiteral("2026年1月"));
    // One test object serves all the test functions, so the model and the recorded messages have
    // to be emptied by hand.
    m_model = CalendarModel();
    m_messenger = FakeMessenger();
}

void TestCalendarDocument::cleanup()
{
    // The settings store goes before the folder that holds its file, since destroying the
    // QTemporaryDir deletes the folder with its contents.
    m_settings.reset();
    m_dir.reset();
}

// Goes through the steps of a start in order and returns the document ready for edits. The caller
// owns it, and as a local of the test it is destroyed before cleanup() runs.
std::unique_ptr<CalendarDocument> TestCalendarDocument::open(const QString &folder)
{
    // The folder reaches the document through the settings, so it has to be stored before
    // findDataFolder() looks for it.
    m_settings->save(Keys::Path, folder);
    auto document = std::make_unique<CalendarDocument>(m_model, *m_settings, m_messenger, m_dir->path());
    // Both folders are set before load() and offerRecovery(), which keeps rescue and recovery
    // files inside the temporary folder.
    document->setRescueFolder(m_rescueDir);
    document->setRecoveryFolder(m_recoveryDir);
    document->findDataFolder();
    // The period comes before load(), because the cells that take the loaded days belong to a
    // period. offerRecovery() comes last, so that an accepted copy replaces what the data file
    // gave.
    document->fixPeriod();
    m_model.setWeekStart(0);
    document->load();
    document->offerRecovery();
    return document;
}

void TestCalendarDocument::loadReadsTheDataFolderOfTheSettings()
{
    // The file is made from a separate model, so the memo can reach m_model only by being loaded.
    CalendarModel stored = january2026();
    stored.cellAt(QDate(2026, 3, 3))->memo1 = QStringLiteral("ひなまつり");
    QVERIFY(saveDayData(stored, dayDataPath(dataFolder())).ok);

    auto document = open(dataFolder());
    QCOMPARE(document->dataFolder(), dataFolder());
    QCOMPARE(m_model.period().firstDay, QDate(2026, 1, 1));
    QCOMPARE(m_model.cellAt(QDate(2026, 3, 3))->memo1, QStringLiteral("ひなまつり"));
    // Loading fills the model without leaving a step to undo.
    QVERIFY(!document->history().canUndo());
    QVERIFY(m_messenger.questions.isEmpty());
}

void TestCalendarDocument::editsReachTheCopyAndASaveRemovesIt()
{
    auto document = open(dataFolder());
    QVERIFY(m_messenger.questions.isEmpty());
    QVERIFY(document->recoveryCopy());
    // Opening alone writes no copy; the first change does.
    QVERIFY(!QFile::exists(recoveryPath()));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    // The copy is written some time after the edit, not inside apply(). QTRY_VERIFY keeps the
    // event loop running until the file appears or the wait times out.
    QTRY_VERIFY(QFile::exists(recoveryPath()));
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(m_model));
    document->history().undo();
    // Undo changes the model too, so the copy has to follow it back. Otherwise a recovery would
    // bring back an edit the user had undone.
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(m_model));
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 5))->flag, qint16(0));
    document->history().redo();
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(m_model));
    QVERIFY(document->apply(dayMemoEdit(QDate(2026, 5, 5), QStringLiteral("こどもの日"), QString())));
    // writeNow() writes before it returns, so the next comparison needs no waiting.
    document->recoveryCopy()->writeNow();
    QCOMPARE(readFile(recoveryPath()), writeDayData(m_model));
    // PIKO.CSV itself is written only by the save.
    QVERIFY(!QFile::exists(dayDataPath(dataFolder())));

    QVERIFY(document->saveDayData(true));
    QVERIFY(!document->lastSaveFailed());
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(m_model));
    // The toggle was undone and redone, so 5 January ends with flag -1 and empty memos, which
    // gives exactly this line.
    QVERIFY(readFile(dayDataPath(dataFolder())).contains("1,#2026-01-05#,\"\",\"\",-1\r\n"));
    // A successful save removes the copy; one left behind would be offered at the next start.
    QVERIFY(!QFile::exists(recoveryPath()));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestCalendarDocument::monthRecordAloneReachesTheCopy_data()
{
    QTest::addColumn<QString>("pictureFile");
    QTest::addColumn<QString>("monthMemo");
    // Each row leaves the other field empty and changes no day, so the month record has to trigger
    // the copy by itself.
    QTest::newRow("picture only") << QStringLiteral("/pictures/april.jpg") << QString();
    QTest::newRow("memo only") << QString() << QStringLiteral("花見\r\n弁当");
}

void TestCalendarDocument::monthRecordAloneReachesTheCopy()
{
    QFETCH(QString, pictureFile);
    QFETCH(QString, monthMemo);
    auto document = open(dataFolder());
    QVERIFY(!QFile::exists(recoveryPath()));
    // Months count from 0 at the start of the period: with January 2026 as 0, index 3 is April.
    // The change goes to the history directly instead of through apply(), and the copy must notice
    // it all the same.
    QVERIFY(setMonthRecord(document->history(), m_model, 3, MonthRecord { pictureFile, monthMemo }));
    QTRY_VERIFY(QFile::exists(recoveryPath()));
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(m_model));
    QCOMPARE(m_model.month(3).pictureFile, pictureFile);
    QCOMPARE(m_model.month(3).monthMemo, monthMemo);
    QVERIFY(document->saveDayData(true));
}

void TestCalendarDocument::copyThatCannotBeWrittenIsToldOnce()
{
    // A file where the recovery folder should be: no copy can be written.
    QFile blocker(m_recoveryDir);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto document = open(dataFolder());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    // The failure shows up only when the delayed write is tried, so the test waits for the
    // message.
    QTRY_COMPARE(m_messenger.errors.size(), 1);
    QVERIFY(m_messenger.errors.first().contains(QDir::toNativeSeparators(recoveryPath())));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 6))));
    // Waiting for a condition can't prove that nothing happens. Two intervals plus 200 ms give the
    // second edit time to be tried and to fail, and the count must still be 1.
    QTest::qWait(2 * RecoveryCopy::IntervalMs + 200);
    QCOMPARE(m_messenger.errors.size(), 1);

    // Once the folder can be made again the copy is written, and a later
    // failure is told again.
    QVERIFY(QFile::remove(m_recoveryDir));
    // The successful write after this edit ends the silence, which is why the next failure counts
    // as new and raises the total to 2.
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 7))));
    QTRY_VERIFY(QFile::exists(recoveryPath()));
    // The folder now holds a copy, so it is removed with its contents before the plain file can
    // take its name again.
    QVERIFY(QDir(m_recoveryDir).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 8))));
    QTRY_COMPARE(m_messenger.errors.size(), 2);
    // Only the recovery folder is blocked. The data folder is writable, so the save succeeds and
    // asks nothing.
    QVERIFY(document->saveDayData(true));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestCalendarDocument::failedSaveAsks_data()
{
    // The rows combine two ways for a save to fail with both answers to the question.
    QTest::addColumn<bool>("folderAsTheFile");
    QTest::addColumn<bool>("endUnsaved");
    QTest::newRow("no folder, ends unsaved") << false << true;
    QTest::newRow("no folder, stays") << false << false;
    QTest::newRow("a folder as PIKO.CSV, ends unsaved") << true << true;
    QTest::newRow("a folder as PIKO.CSV, stays") << true << false;
}

void TestCalendarDocument::failedSaveAsks()
{
    QFETCH(bool, folderAsTheFile);
    QFETCH(bool, endUnsaved);
    // In one case the data folder exists and only PIKO.CSV is blocked, after opening; in the other
    // the folder itself is absent from the start.
    const QString folder = folderAsTheFile ? dataFolder() : m_dir->filePath(QStringLiteral("no/such/folder"));
    auto document = open(folder);
    // The second edit is still waiting for the copy's next write.
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 6))));
    // PIKO.CSV cannot be written: a folder stands in its place.
    if (folderAsTheFile)
        QVERIFY(QDir().mkpath(dayDataPath(folder)));
    m_messenger.answers = { endUnsaved };
    // With a failed save the result is the user's answer: true means the program may end, false
    // that it stays open. Whether the data was written is told by lastSaveFailed(), which is true
    // in both cases.
    QCOMPARE(document->saveDayData(true), endUnsaved);
    QVERIFY(document->lastSaveFailed());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(m_messenger.errorQuestions.first().contains(QDir::toNativeSeparators(dayDataPath(folder))));
    QVERIFY(m_messenger.errorQuestions.first().endsWith(QStringLiteral("保存せずに終了しますか？")));
    // A rescue file is for the case where nobody can be asked. Here the user decided, so none is
    // written even when ending unsaved.
    QVERIFY(rescueFiles(m_rescueDir).isEmpty());
    // The copy keeps the edit for the next start.
    QCOMPARE(readFile(Recovery::pathFor(m_recoveryDir, dayDataPath(folder))), writeDayData(m_model));
}

void TestCalendarDocument::failedSaveWithNobodyToAnswerWritesARescueFile()
{
    auto document = open(m_dir->filePath(QStringLiteral("no/such/folder")));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 2, 11))));
    QVERIFY(document->apply(dayMemoEdit(QDate(2026, 2, 11), QStringLiteral("大事な予定"), QString())));
    // From here someoneCanAnswer() is false, and the save is told so through its argument.
    document->setNobodyToAnswer();
    QVERIFY(!document->someoneCanAnswer());
    // True although PIKO.CSV was not written: the data is in a rescue file, so the program may
    // end. lastSaveFailed() still reports the failure.
    QVERIFY(document->saveDayData(document->someoneCanAnswer()));
    QVERIFY(document->lastSaveFailed());
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    const QStringList rescues = rescueFiles(m_rescueDir);
    QCOMPARE(rescues.size(), 1);
    // Eight digits, a hyphen and six digits, as in PIKO-rescue-20261220-041500.CSV.
    QVERIFY(QFileInfo(rescues[0]).fileName().contains(QRegularExpression("^PIKO-rescue-\\d{8}-\\d{6}\\.CSV$")));
    QCOMPARE(readFile(rescues.first()), writeDayData(m_model));
    // The copy stays for the next start.
    QVERIFY(QFile::exists(Recovery::pathFor(m_recoveryDir, dayDataPath(document->dataFolder()))));
}

void TestCalendarDocument::fullDiskAsksAndKeepsTheOldFile()
{
    // The small disk may not be available on every machine. The test is then skipped with the
    // reason instead of failing.
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    CalendarModel before;
    before.fixPeriod(QDate(2026, 1, 1));
    // 1 January to 30 September makes 273 days with a memo. At 24 bytes or more a line that is
    // over 6,500 bytes, so a complete new file can't fit into the 4,096 bytes left free below.
    for (QDate d(2026, 1, 1); d < QDate(2026, 10, 1); d = d.addDays(1))
        before.cellAt(d)->memo1 = QStringLiteral("予定");
    const QString csv = disk.filePath(QStringLiteral("PIKO.CSV"));
    QVERIFY(saveDayData(before, csv).ok);
    const QByteArray old = readFile(csv);
    QVERIFY(disk.fillLeaving(4096));

    auto document = open(disk.path());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    // The answer is to stay, so the same document can be used for the second save.
    m_messenger.answers = { false };
    QVERIFY(!document->saveDayData(true));
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(m_messenger.errorQuestions[0].contains(QDir::toNativeSeparators(csv)));
    // Byte for byte the old file: a save that runs out of room must not cut short or remove what
    // was there.
    QCOMPARE(readFile(csv), old);
    // Room again: the next save writes the edit.
    disk.freeAll();
    QVERIFY(document->saveDayData(true));
    QVERIFY(!document->lastSaveFailed());
    // Still the one question from the first save; the second raised none.
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(readFile(csv) != old);
    QCOMPARE(readFile(csv), writeDayData(m_model));
}

void TestCalendarDocument::failedSettingsSave_data()
{
    QTest::addColumn<bool>("someoneCanAnswer");
    QTest::newRow("told in a box") << true;
    // Standard error has it then.
    QTest::newRow("nobody to answer") << false;
}

void TestCalendarDocument::failedSettingsSave()
{
    QFETCH(bool, someoneCanAnswer);
    // A settings folder that is a plain file: nothing can be written there.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("plainfile")), QByteArray()));
    // The store is replaced before open(), because the document is constructed on *m_settings and
    // would otherwise keep using an object that is gone.
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("plainfile/settings.ini")));
    auto document = open(dataFolder());
    // The day data and the settings are saved separately but share lastSaveFailed(): it is false
    // after the first call and true after the second.
    QVERIFY(document->saveDayData(someoneCanAnswer));
    QVERIFY(!document->lastSaveFailed());
    document->saveSettings(someoneCanAnswer);
    QVERIFY(document->lastSaveFailed());
    // A failed settings save is only told, not asked about, so it can't hold up the end of the
    // program.
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    if (someoneCanAnswer) {
        QCOMPARE(m_messenger.errors.size(), 1);
        QVERIFY(m_messenger.errors[0].contains(QStringLiteral("設定を保存できませんでした。")));
        QVERIFY(m_messenger.errors[0].contains(QStringLiteral("plainfile")));
    } else {
        QVERIFY(m_messenger.errors.isEmpty());
    }
    // The day data went where it belongs all the same.
    QVERIFY(QFile::exists(dayDataPath(dataFolder())));
}

void TestCalendarDocument::recoveryOffer_data()
{
    QTest::addColumn<bool>("take");
    QTest::newRow("taken") << true;
    QTest::newRow("set aside") << false;
}

// Starts with a recovery copy that differs from PIKO.CSV and follows both answers through the
// start, the save and the next start.
void TestCalendarDocument::recoveryOffer()
{
    QFETCH(bool, take);
    CalendarModel saved = january2026();
    saved.cellAt(QDate(2026, 1, 5))->memo1 = QStringLiteral("保存済み");
    QVERIFY(saveDayData(saved, dayDataPath(dataFolder())).ok);
    // The copy holds everything saved plus one change of each kind: a day's flag, a day's memo and
    // a month's memo. Index 2 is March, counted from January as 0.
    CalendarModel unsaved = saved;
    unsaved.cellAt(QDate(2026, 1, 6))->flag = -1;
    unsaved.cellAt(QDate(2026, 6, 1))->memo2 = QStringLiteral("未保存");
    unsaved.month(2).monthMemo = QStringLiteral("三月\r\nのメモ");
    QVERIFY(QDir().mkpath(m_recoveryDir));
    QVERIFY(writeFile(recoveryPath(), writeDayData(unsaved)));

    // Queued before open(), because the question is asked inside it by offerRecovery().
    m_messenger.answers = { take };
    auto document = open(dataFolder());
    // Comparing the whole list also proves that there was exactly one question.
    QCOMPARE(m_messenger.questions,
        QStringList {
            QStringLiteral("前回は正しく終了しなかったため、保存されていない変更があります。復元しますか？") });
    QCOMPARE(m_messenger.beeps, 1);
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 6))->flag, take ? qint16(-1) : qint16(0));
    QCOMPARE(m_model.cellAt(QDate(2026, 6, 1))->memo2, take ? QStringLiteral("未保存") : QString());
    QCOMPARE(m_model.month(2).monthMemo, take ? QStringLiteral("三月\r\nのメモ") : QString());
    // This memo is in both the file and the copy, so it must be there whichever answer was given.
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 5))->memo1, QStringLiteral("保存済み"));
    // Taking the copy is where the history starts, not a step to undo.
    QVERIFY(!document->history().canUndo());
    QVERIFY(m_messenger.errors.isEmpty());
    const QStringList aside
        = QDir(m_recoveryDir)
              .entryList({ QFileInfo(recoveryPath()).completeBaseName() + QStringLiteral("-set-aside-*.CSV") });
    if (take) {
        // The copy stays until the restored calendar reaches PIKO.CSV.
        QVERIFY(QFile::exists(recoveryPath()));
        QVERIFY(aside.isEmpty());
    } else {
        // A refused copy is renamed, not deleted: its old name is free and its bytes are unchanged
        // under the new one, so the user can still get at the changes.
        QVERIFY(!QFile::exists(recoveryPath()));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QDir(m_recoveryDir).filePath(aside[0])), writeDayData(unsaved));
    }
    QVERIFY(document->saveDayData(true));
    // The file ends up with the state the user chose, and with nothing of the other when the copy
    // was refused.
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(take ? unsaved : saved));
    QVERIFY(!QFile::exists(recoveryPath()));

    // The next start asks nothing: the copy is neither left nor offered again.
    document.reset();
    m_model = CalendarModel();
    m_messenger = FakeMessenger();
    auto again = open(dataFolder());
    QVERIFY(m_messenger.questions.isEmpty());
}

void TestCalendarDocument::damagedCopyIsNotOffered_data()
{
    // Three kinds of unusable copy: a file with no bytes, one with 4,096 zero bytes, and readable
    // text in another format.
    QTest::addColumn<QByteArray>("copy");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("zeros") << QByteArray(4096, '\0');
    QTest::newRow("not day data") << QByteArray("<html>\r\n<body>\r\n");
}

void TestCalendarDocument::damagedCopyIsNotOffered()
{
    QFETCH(QByteArray, copy);
    CalendarModel saved = january2026();
    saved.cellAt(QDate(2026, 1, 5))->memo1 = QStringLiteral("保存済み");
    QVERIFY(saveDayData(saved, dayDataPath(dataFolder())).ok);
    QVERIFY(QDir().mkpath(m_recoveryDir));
    QVERIFY(writeFile(recoveryPath(), copy));

    // Even a user who would say yes is not asked.
    m_messenger.answers = { true };
    auto document = open(dataFolder());
    QVERIFY(m_messenger.questions.isEmpty());
    // The damaged copy must not have touched what load() took from PIKO.CSV.
    QCOMPARE(m_model.cellAt(QDate(2026, 1, 5))->memo1, QStringLiteral("保存済み"));
    const QStringList aside
        = QDir(m_recoveryDir)
              .entryList({ QFileInfo(recoveryPath()).completeBaseName() + QStringLiteral("-set-aside-*.CSV") });
    QCOMPARE(aside.size(), 1);
    // Even a copy that can't be read is kept byte for byte under its new name, and the one error
    // message names that file.
    QCOMPARE(readFile(QDir(m_recoveryDir).filePath(aside[0])), copy);
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY(m_messenger.errors[0].contains(aside[0]));
    // The close keeps what PIKO.CSV held.
    QVERIFY(document->saveDayData(true));
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(saved));
}

void TestCalendarDocument::dataFolderThatCannotBeWrittenIsTold_data()
{
    // Folder names are relative to the test's temporary folder.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("told");
    QTest::newRow("writable") << "data" << false;
    QTest::newRow("no such folder") << "no/such/folder" << true;
    QTest::newRow("a folder as PIKO.CSV") << "blocked" << true;
}

void TestCalendarDocument::dataFolderThatCannotBeWrittenIsTold()
{
    QFETCH(QString, folder);
    QFETCH(bool, told);
    const QString path = m_dir->filePath(folder);
    // Made for every row, though only the "blocked" one opens it. A folder called PIKO.CSV stops
    // the data file from being written while its parent folder exists.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("blocked/PIKO.CSV"))));
    auto document = open(path);
    document->tellIfTheDataCannotBeSaved();
    // The count is exact, so it also shows that open() itself reports no error for a folder that
    // can't be written.
    QCOMPARE(m_messenger.errors.size(), told ? 1 : 0);
    if (told)
        QVERIFY(m_messenger.errors.first().contains(QDir::toNativeSeparators(path)));
}

void TestCalendarDocument::noticeOfRescueFiles()
{
    auto document = open(dataFolder());
    // The rescue folder does not exist yet, which counts as no rescue files and gives no notice.
    document->tellAboutRescueFiles();
    QVERIFY(m_messenger.informations.isEmpty());

    QVERIFY(QDir().mkpath(m_rescueDir));
    const QString rescue = m_rescueDir + QStringLiteral("/PIKO-rescue-20261220-041500.CSV");
    QVERIFY(writeFile(rescue, writeDayData(m_model)));
    document->tellAboutRescueFiles();
    QCOMPARE(m_messenger.informations.size(), 1);
    // The notice names both the rescue file and the data file, so the user knows which file might
    // replace which.
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(rescue)));
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(dayDataPath(dataFolder()))));
}

void TestCalendarDocument::unusableStartMonthKeepsTheDataFile_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("dayChanged");
    QTest::newRow("after the year 9999, untouched") << "10000年6月" << false;
    // The start itself lies before 9999, but the whole period has to fit: October 9997 leaves only
    // 27 months up to December 9999.
    QTest::newRow("ending after 9999, untouched") << "9997年10月" << false;
    QTest::newRow("before the year 100, untouched") << "100年1月" << false;
    QTest::newRow("no month, untouched") << "来年" << false;
    // The only row with an edit, and so the only one in which the save may replace the file.
    QTest::newRow("after 9999, a day changed") << "10000年6月" << true;
}

void TestCalendarDocument::unusableStartMonthKeepsTheDataFile()
{
    QFETCH(QString, stored);
    QFETCH(bool, dayChanged);
    // The data of the period last used.
    CalendarModel before;
    // The memo lies in a period the fallback calendar need not cover. Writing that calendar out
    // without being asked could lose it.
    before.fixPeriod(QDate(9997, 6, 1));
    before.cellAt(QDate(9997, 7, 7))->memo1 = QStringLiteral("七夕");
    const QString csv = dayDataPath(dataFolder());
    QVERIFY(saveDayData(before, csv).ok);
    const QByteArray kept = readFile(csv);
    // Replaces the January 2026 that init() stored.
    m_settings->save(Keys::Start, stored);

    auto document = open(dataFolder());
    document->tellAboutUnusableStartMonth();
    QCOMPARE(m_messenger.informations.size(), 1);
    QVERIFY2(m_messenger.informations.first().contains(stored), qPrintable(m_messenger.informations.first()));
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(csv)));
    // With an unusable setting the document falls back to a period that is supported. The test
    // doesn't assume which one, so the edit below is counted from the model's first day.
    QVERIFY(CalendarPeriod::fitsSupportedYears(m_model.period().firstDay));
    if (dayChanged)
        QVERIFY(document->apply(toggleDayEdit(m_model.period().firstDay.addDays(10))));
    // Reports success in both cases. Without an edit the file must keep its exact bytes; after an
    // edit the calendar shown is what gets written.
    QVERIFY(document->saveDayData(true));
    QVERIFY(!document->lastSaveFailed());
    if (dayChanged)
        QVERIFY(readFile(csv) != kept);
    else
        QCOMPARE(readFile(csv), kept);
    // The setting itself is left for the user to see.
    QCOMPARE(m_settings->text(Keys::Start), stored);
}

void TestCalendarDocument::editsAreStepsOfTheHistory()
{
    auto document = open(dataFolder());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 4, 1))));
    // The toggle turns an ordinary day into a holiday, and the undo at the end turns it back.
    QVERIFY(m_model.cellAt(QDate(2026, 4, 1))->isHoliday());
    QCOMPARE(document->history().undoText(), dayChangeText(QDate(2026, 4, 1)));
    // A date without a cell changes nothing and makes no step.
    QVERIFY(!document->apply(toggleDayEdit(QDate(2030, 1, 1))));
    // Still 1 after the refused edit: an empty step would make the user's next undo appear to do
    // nothing.
    QCOMPARE(document->history().undoCount(), 1);
    document->history().undo();
    QVERIFY(!m_model.cellAt(QDate(2026, 4, 1))->isHoliday());
}

// Runs without a GUI application, so no display is needed, but still with the event loop that the
// delayed copy relies on. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestCalendarDocument)
#include "tst_calendardocument.moc"
