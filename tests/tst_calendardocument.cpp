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
#include "tests/notafile.h"
#include "tests/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Gives an empty array for a missing or unreadable file as well as for an empty one, so tests
// check existence separately where it matters.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the contents and succeeds only when every byte was taken and flushed, so a test does
// not go on with half a file.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.flush();
}

// A calendar with the same start month as the one open() loads by default, used to prepare files
// and to compare against what the document writes.
CalendarModel january2026()
{
    CalendarModel model;
    model.fixPeriod(QDate(2026, 1, 1));
    model.setWeekStart(0);
    return model;
}
} // namespace

// Each test prepares files in a temporary folder, calls open(), which runs the document's start
// sequence, then edits, saves or asks for notices. The results are read from the files, from the
// model and from the messages the fake messenger collected. Answers to questions must be set in
// the messenger before the call that asks them.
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
    void copyThatIsNoFileIsSetAside_data();
    void copyThatIsNoFileIsSetAside();
    void dataFolderThatCannotBeWrittenIsTold_data();
    void dataFolderThatCannotBeWrittenIsTold();
    void noticeOfRescueFiles();
    void unusableStartMonthKeepsTheDataFile_data();
    void unusableStartMonthKeepsTheDataFile();
    void editsAreStepsOfTheHistory();
    void unreadableDataFileIsNeverWrittenOver_data();
    void unreadableDataFileIsNeverWrittenOver();
    void fileWithoutReadPermissionIsKept();
    void recordsARewriteDropsAreSetAsideOnce_data();
    void recordsARewriteDropsAreSetAsideOnce();
    void setAsideThatCannotBeMadeKeepsTheFile();

private:
    // Opens the calendar of the stored start month (January 2026 unless a
    // test stores another) from dataFolder.
    std::unique_ptr<CalendarDocument> open(const QString &dataFolder);
    // init() creates this folder; the rescue and recovery folders are not made there.
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data")); }
    // Reads through m_document, so it needs a document from open() that still lives.
    const CalendarModel &model() const { return m_document->model(); }
    // The name is derived from the path of the data file, so it fits only a calendar opened from
    // dataFolder(); tests with another folder work out their own.
    QString recoveryPath() const { return Recovery::pathFor(m_recoveryDir, dayDataPath(dataFolder())); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to each document by reference. The documents are locals of the tests and are gone
    // before cleanup() releases the store.
    std::unique_ptr<SettingsStore> m_settings;
    QString m_rescueDir;
    QString m_recoveryDir;
    // Keeps what the document tells or asks, sorted by kind, and is replaced where a test wants to
    // count from zero.
    FakeMessenger m_messenger;
    // The last one opened.
    CalendarDocument *m_document = nullptr;
};

void TestCalendarDocument::initTestCase()
{
    // Keeps the formatting of numbers and dates independent of the locale of the machine.
    QLocale::setDefault(QLocale::c());
}

// Runs before each row: a new folder, a new settings store and an empty messenger. The start month
// is stored after the first-run defaults, so that January 2026 is the value left standing.
void TestCalendarDocument::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(dataFolder()));
    m_rescueDir = m_dir->filePath(QStringLiteral("rescue"));
    m_recoveryDir = m_dir->filePath(QStringLiteral("recovery"));
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings->writeFirstRunDefaults(100, 100);
    m_settings->save(Keys::Start, QStringLiteral("2026年1月"));
    // The document of the row before is gone, and the pointer must not lead to it.
    m_document = nullptr;
    m_messenger = FakeMessenger();
}

// The store goes first, while the folder its file lies in still exists.
void TestCalendarDocument::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

// Repeats the start of the program up to the offer of the recovery copy. The notices are left out,
// so tests call the tell functions themselves and can count their messages.
std::unique_ptr<CalendarDocument> TestCalendarDocument::open(const QString &folder)
{
    // Must be stored before findDataFolder(), which takes the folder from the settings.
    m_settings->save(Keys::Path, folder);
    auto document = std::make_unique<CalendarDocument>(*m_settings, m_messenger, m_dir->path());
    m_document = document.get();
    // Both folders are set before anything is loaded, so that rescue files and recovery copies
    // land in the temporary folder.
    document->setRescueFolder(m_rescueDir);
    document->setRecoveryFolder(m_recoveryDir);
    // The order matters: the folder gives the file, the period gives the cells its records go
    // into, and the recovery copy is offered last because it replaces what was loaded.
    document->findDataFolder();
    document->fixPeriod();
    document->load();
    document->offerRecovery();
    return document;
}

void TestCalendarDocument::loadReadsTheDataFolderOfTheSettings()
{
    CalendarModel stored = january2026();
    stored.cellAt(QDate(2026, 3, 3))->memo1 = QStringLiteral("ひなまつり");
    QVERIFY(saveDayData(stored, dayDataPath(dataFolder())).ok);

    auto document = open(dataFolder());
    QCOMPARE(document->dataFolder(), dataFolder());
    QCOMPARE(model().period().firstDay, QDate(2026, 1, 1));
    QCOMPARE(model().cellAt(QDate(2026, 3, 3))->memo1, QStringLiteral("ひなまつり"));
    // Loading fills the model without making a step, so undo cannot empty a calendar that was just
    // opened.
    QVERIFY(!document->history().canUndo());
    QVERIFY(m_messenger.questions.isEmpty());
}

// Follows one run: edits, undo and redo each reach the recovery copy, while PIKO.CSV is written
// only by the save, which then deletes the copy.
void TestCalendarDocument::editsReachTheCopyAndASaveRemovesIt()
{
    auto document = open(dataFolder());
    QVERIFY(m_messenger.questions.isEmpty());
    // The copy object exists from the start, but its file appears only with the first change.
    QVERIFY(document->recoveryCopy());
    QVERIFY(!QFile::exists(recoveryPath()));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    // The copy is written after a delay, so the check repeats while the event loop runs.
    QTRY_VERIFY(QFile::exists(recoveryPath()));
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(model()));
    document->history().undo();
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(model()));
    QCOMPARE(model().cellAt(QDate(2026, 1, 5))->flag, qint16(0));
    document->history().redo();
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(model()));
    QVERIFY(document->apply(dayMemoEdit(QDate(2026, 5, 5), QStringLiteral("こどもの日"), QString())));
    // Writes at once without the delay, which is why a plain comparison follows.
    document->recoveryCopy()->writeNow();
    QCOMPARE(readFile(recoveryPath()), writeDayData(model()));
    // PIKO.CSV itself is written only by the save.
    QVERIFY(!QFile::exists(dayDataPath(dataFolder())));

    QVERIFY(document->saveCalendar(true));
    QVERIFY(!document->lastSaveFailed());
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(model()));
    // The redo brought the toggled day back, so its record carries the flag -1 and two empty
    // memos.
    QVERIFY(readFile(dayDataPath(dataFolder())).contains("1,#2026-01-05#,\"\",\"\",-1\r\n"));
    QVERIFY(!QFile::exists(recoveryPath()));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestCalendarDocument::monthRecordAloneReachesTheCopy_data()
{
    QTest::addColumn<QString>("pictureFile");
    QTest::addColumn<QString>("monthMemo");
    QTest::newRow("picture only") << QStringLiteral("/pictures/april.jpg") << QString();
    QTest::newRow("memo only") << QString() << QStringLiteral("花見\r\n弁当");
}

// Changes only the record of a month and no day, to show that such a change also starts the
// writing of the copy.
void TestCalendarDocument::monthRecordAloneReachesTheCopy()
{
    QFETCH(QString, pictureFile);
    QFETCH(QString, monthMemo);
    auto document = open(dataFolder());
    QVERIFY(!QFile::exists(recoveryPath()));
    // Months count from 0 within the period, so with a January start index 3 is April.
    QVERIFY(setMonthRecord(document->history(), model(), 3, MonthRecord { pictureFile, monthMemo }));
    QTRY_VERIFY(QFile::exists(recoveryPath()));
    QTRY_COMPARE(readFile(recoveryPath()), writeDayData(model()));
    QCOMPARE(model().month(3).pictureFile, pictureFile);
    QCOMPARE(model().month(3).monthMemo, monthMemo);
    QVERIFY(document->saveCalendar(true));
}

// The failure is told once for a run of failed writes; a write that succeeds in between makes the
// next failure news again.
void TestCalendarDocument::copyThatCannotBeWrittenIsToldOnce()
{
    // A file where the recovery folder should be: no copy can be written.
    QFile blocker(m_recoveryDir);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto document = open(dataFolder());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    // The message comes from the delayed write and not from apply(), so it has to be waited for.
    QTRY_COMPARE(m_messenger.errors.size(), 1);
    QVERIFY(m_messenger.errors.first().contains(QDir::toNativeSeparators(recoveryPath())));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 6))));
    // Two full intervals and a margin, enough for the second edit to be tried and to fail
    // silently.
    QTest::qWait(2 * RecoveryCopy::IntervalMs + 200);
    QCOMPARE(m_messenger.errors.size(), 1);

    // Once the folder can be made again the copy is written, and a later
    // failure is told again.
    QVERIFY(QFile::remove(m_recoveryDir));
    // With the blocking file gone, the next edit makes the document create the folder and write
    // the copy.
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 7))));
    QTRY_VERIFY(QFile::exists(recoveryPath()));
    // The same obstacle is set up again: the folder goes away and a plain file takes its name.
    QVERIFY(QDir(m_recoveryDir).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 8))));
    QTRY_COMPARE(m_messenger.errors.size(), 2);
    QVERIFY(document->saveCalendar(true));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestCalendarDocument::failedSaveAsks_data()
{
    QTest::addColumn<bool>("folderAsTheFile");
    QTest::addColumn<bool>("endUnsaved");
    QTest::newRow("no folder, ends unsaved") << false << true;
    QTest::newRow("no folder, stays") << false << false;
    QTest::newRow("a folder as PIKO.CSV, ends unsaved") << true << true;
    QTest::newRow("a folder as PIKO.CSV, stays") << true << false;
}

// saveCalendar() returns whether the program may end, not whether the file was written. Answering
// yes gives true although the save failed, and lastSaveFailed() reports the failure in both cases.
void TestCalendarDocument::failedSaveAsks()
{
    QFETCH(bool, folderAsTheFile);
    QFETCH(bool, endUnsaved);
    // Two ways to fail: the folder does not exist at all, or it exists and the file name is taken
    // by a folder.
    const QString folder = folderAsTheFile ? dataFolder() : m_dir->filePath(QStringLiteral("no/such/folder"));
    auto document = open(folder);
    // The second edit is still waiting for the copy's next write.
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 6))));
    // PIKO.CSV cannot be written: a folder stands in its place.
    if (folderAsTheFile)
        QVERIFY(QDir().mkpath(dayDataPath(folder)));
    // true agrees to end without saving; false keeps the program open.
    m_messenger.answers = { endUnsaved };
    QCOMPARE(document->saveCalendar(true), endUnsaved);
    QVERIFY(document->lastSaveFailed());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(m_messenger.errorQuestions.first().contains(QDir::toNativeSeparators(dayDataPath(folder))));
    QVERIFY(m_messenger.errorQuestions.first().endsWith(QStringLiteral("保存せずに終了しますか？")));
    // A rescue file is for the case where nobody can answer; here the recovery copy is enough.
    QVERIFY(rescueFiles(m_rescueDir).isEmpty());
    // The copy keeps the edit for the next start.
    QCOMPARE(readFile(Recovery::pathFor(m_recoveryDir, dayDataPath(folder))), writeDayData(model()));
}

// With nobody to answer, the save must not ask. It writes the data to a rescue file and returns
// true so that the program can end, while lastSaveFailed() still says that PIKO.CSV was not
// written.
void TestCalendarDocument::failedSaveWithNobodyToAnswerWritesARescueFile()
{
    auto document = open(m_dir->filePath(QStringLiteral("no/such/folder")));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 2, 11))));
    QVERIFY(document->apply(dayMemoEdit(QDate(2026, 2, 11), QStringLiteral("大事な予定"), QString())));
    document->setNobodyToAnswer();
    QVERIFY(!document->someoneCanAnswer());
    QVERIFY(document->saveCalendar(document->someoneCanAnswer()));
    QVERIFY(document->lastSaveFailed());
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    const QStringList rescues = rescueFiles(m_rescueDir);
    QCOMPARE(rescues.size(), 1);
    // The pattern is date and time, as in PIKO-rescue-20261220-041500.CSV.
    QVERIFY(QFileInfo(rescues[0]).fileName().contains(QRegularExpression("^PIKO-rescue-\\d{8}-\\d{6}\\.CSV$")));
    QCOMPARE(readFile(rescues.first()), writeDayData(model()));
    // The copy stays for the next start.
    QVERIFY(QFile::exists(Recovery::pathFor(m_recoveryDir, dayDataPath(document->dataFolder()))));
}

// A save without room must leave the old file whole, and the same document must be able to save
// once there is room.
void TestCalendarDocument::fullDiskAsksAndKeepsTheOldFile()
{
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    CalendarModel before;
    before.fixPeriod(QDate(2026, 1, 1));
    // January 1 to September 30 are 273 days. A day record takes at least 24 bytes, so the file is
    // above 6500 bytes and does not fit a second time into the 4096 left.
    for (QDate d(2026, 1, 1); d < QDate(2026, 10, 1); d = d.addDays(1))
        before.cellAt(d)->memo1 = QStringLiteral("予定");
    const QString csv = disk.filePath(QStringLiteral("PIKO.CSV"));
    QVERIFY(saveDayData(before, csv).ok);
    const QByteArray old = readFile(csv);
    // Must follow the save of the old file, which needs the room itself.
    QVERIFY(disk.fillLeaving(4096));

    auto document = open(disk.path());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    // Staying open is the answer that allows a second try with the same document.
    m_messenger.answers = { false };
    QVERIFY(!document->saveCalendar(true));
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(m_messenger.errorQuestions[0].contains(QDir::toNativeSeparators(csv)));
    QCOMPARE(readFile(csv), old);
    // Room again: the next save writes the edit.
    disk.freeAll();
    QVERIFY(document->saveCalendar(true));
    QVERIFY(!document->lastSaveFailed());
    // Still the one question of the failed try: the save that worked asked nothing.
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(readFile(csv) != old);
    QCOMPARE(readFile(csv), writeDayData(model()));
}

void TestCalendarDocument::failedSettingsSave_data()
{
    QTest::addColumn<bool>("someoneCanAnswer");
    QTest::newRow("told in a box") << true;
    // Standard error has it then.
    QTest::newRow("nobody to answer") << false;
}

// The calendar and the settings are saved separately, so settings that cannot be written must not
// keep the calendar from reaching its folder.
void TestCalendarDocument::failedSettingsSave()
{
    QFETCH(bool, someoneCanAnswer);
    // A settings folder that is a plain file: nothing can be written there.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("plainfile")), QByteArray()));
    // Replaces the store of init() with one whose folder is a plain file, so its file cannot be
    // created. The path saved by open() still counts within the run, as the check at the end
    // shows.
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("plainfile/settings.ini")));
    auto document = open(dataFolder());
    QVERIFY(document->saveCalendar(someoneCanAnswer));
    QVERIFY(!document->lastSaveFailed());
    document->saveSettings(someoneCanAnswer);
    // saveCalendar() left this false, so the failure counted here is that of the settings.
    QVERIFY(document->lastSaveFailed());
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    if (someoneCanAnswer) {
        QCOMPARE(m_messenger.errors.size(), 1);
        QVERIFY(m_messenger.errors[0].contains(QStringLiteral("設定を保存できませんでした。")));
        QVERIFY(m_messenger.errors[0].contains(QStringLiteral("plainfile")));
    } else {
        // The messenger must stay silent when nobody could close the box.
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

// Puts a saved calendar and a newer copy in place, as an interrupted run leaves them, and starts
// the program. Taken, the copy becomes the calendar; refused, it is renamed and kept.
void TestCalendarDocument::recoveryOffer()
{
    QFETCH(bool, take);
    CalendarModel saved = january2026();
    saved.cellAt(QDate(2026, 1, 5))->memo1 = QStringLiteral("保存済み");
    QVERIFY(saveDayData(saved, dayDataPath(dataFolder())).ok);
    // An independent copy of the model, so the changes below do not reach saved, which is compared
    // again at the end.
    CalendarModel unsaved = saved;
    unsaved.cellAt(QDate(2026, 1, 6))->flag = -1;
    unsaved.cellAt(QDate(2026, 6, 1))->memo2 = QStringLiteral("未保存");
    unsaved.month(2).monthMemo = QStringLiteral("三月\r\nのメモ");
    QVERIFY(QDir().mkpath(m_recoveryDir));
    // Has to be in place before open(), which makes the offer.
    QVERIFY(writeFile(recoveryPath(), writeDayData(unsaved)));

    m_messenger.answers = { take };
    auto document = open(dataFolder());
    QCOMPARE(m_messenger.questions,
        QStringList {
            QStringLiteral("前回は正しく終了しなかったため、保存されていない変更があります。復元しますか？") });
    QCOMPARE(m_messenger.beeps, 1);
    QCOMPARE(model().cellAt(QDate(2026, 1, 6))->flag, take ? qint16(-1) : qint16(0));
    QCOMPARE(model().cellAt(QDate(2026, 6, 1))->memo2, take ? QStringLiteral("未保存") : QString());
    QCOMPARE(model().month(2).monthMemo, take ? QStringLiteral("三月\r\nのメモ") : QString());
    QCOMPARE(model().cellAt(QDate(2026, 1, 5))->memo1, QStringLiteral("保存済み"));
    // Taking the copy is where the history starts, not a step to undo.
    QVERIFY(!document->history().canUndo());
    QVERIFY(m_messenger.errors.isEmpty());
    // Built from the base name of the copy plus "-set-aside-", so only files that came from this
    // copy are counted.
    const QStringList aside
        = QDir(m_recoveryDir)
              .entryList({ QFileInfo(recoveryPath()).completeBaseName() + QStringLiteral("-set-aside-*.CSV") });
    if (take) {
        // The copy stays until the restored calendar reaches PIKO.CSV.
        QVERIFY(QFile::exists(recoveryPath()));
        QVERIFY(aside.isEmpty());
    } else {
        QVERIFY(!QFile::exists(recoveryPath()));
        QCOMPARE(aside.size(), 1);
        // Refusing loses nothing: the file set aside holds the same bytes as the copy did.
        QCOMPARE(readFile(QDir(m_recoveryDir).filePath(aside[0])), writeDayData(unsaved));
    }
    QVERIFY(document->saveCalendar(true));
    // The save writes what the user chose, and the calendar on disk is replaced only at this
    // point.
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(take ? unsaved : saved));
    QVERIFY(!QFile::exists(recoveryPath()));

    // The next start asks nothing: the copy is neither left nor offered again.
    document.reset();
    // Drops the first run's messages and answers, so a question found now can only come from the
    // second start.
    m_messenger = FakeMessenger();
    auto again = open(dataFolder());
    QVERIFY(m_messenger.questions.isEmpty());
}

void TestCalendarDocument::damagedCopyIsNotOffered_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("zeros") << QByteArray(4096, '\0');
    QTest::newRow("not day data") << QByteArray("<html>\r\n<body>\r\n");
}

// A copy that does not hold day data must not replace a good calendar. It is set aside unchanged
// and told in one error, and the calendar loads from PIKO.CSV.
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
    QCOMPARE(model().cellAt(QDate(2026, 1, 5))->memo1, QStringLiteral("保存済み"));
    const QStringList aside
        = QDir(m_recoveryDir)
              .entryList({ QFileInfo(recoveryPath()).completeBaseName() + QStringLiteral("-set-aside-*.CSV") });
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(QDir(m_recoveryDir).filePath(aside[0])), copy);
    QCOMPARE(m_messenger.errors.size(), 1);
    // The message names the file set aside, so the user can find it.
    QVERIFY(m_messenger.errors[0].contains(aside[0]));
    // The close keeps what PIKO.CSV held.
    QVERIFY(document->saveCalendar(true));
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(saved));
}

void TestCalendarDocument::copyThatIsNoFileIsSetAside_data()
{
    addNotAFileRows();
}

// Something other than a regular file at the place of the copy is moved aside as it is, without
// being read, and the start goes on with PIKO.CSV.
void TestCalendarDocument::copyThatIsNoFileIsSetAside()
{
    QFETCH(NotAFile, notAFile);
    CalendarModel saved = january2026();
    saved.cellAt(QDate(2026, 1, 5))->memo1 = QStringLiteral("保存済み");
    QVERIFY(saveDayData(saved, dayDataPath(dataFolder())).ok);
    QVERIFY(QDir().mkpath(m_recoveryDir));
    // A FIFO without a writer would make the start wait for good.
    QVERIFY(putNotAFile(recoveryPath(), notAFile));
    auto document = open(dataFolder());
    QVERIFY(m_messenger.questions.isEmpty());
    QCOMPARE(m_messenger.errors.size(), 1);
    QCOMPARE(model().cellAt(QDate(2026, 1, 5))->memo1, QStringLiteral("保存済み"));
    // The default listing leaves out FIFOs, sockets and devices; QDir::System adds them and
    // AllEntries takes in folders too.
    const QStringList aside
        = QDir(m_recoveryDir)
              .entryList({ QFileInfo(recoveryPath()).completeBaseName() + QStringLiteral("-set-aside-*.CSV") },
                  QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(aside.size(), 1);
    QVERIFY(m_messenger.errors[0].contains(aside[0]));
    // Checked under the new name: the thing was moved, not copied or opened for writing.
    QVERIFY(notAFileIsUntouched(QDir(m_recoveryDir).filePath(aside[0]), notAFile));
    QVERIFY(document->saveCalendar(true));
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(saved));
}

void TestCalendarDocument::dataFolderThatCannotBeWrittenIsTold_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("told");
    QTest::newRow("writable") << "data" << false;
    QTest::newRow("no such folder") << "no/such/folder" << true;
    QTest::newRow("a folder as PIKO.CSV") << "blocked" << true;
}

// Calls both notices in the order of a start and expects one message at most, so the second must
// hold back when the first has already told of the file.
void TestCalendarDocument::dataFolderThatCannotBeWrittenIsTold()
{
    QFETCH(QString, folder);
    QFETCH(bool, told);
    const QString path = m_dir->filePath(folder);
    // Made for each row, though only the last one opens this folder; the mkpath also creates
    // "blocked" itself.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("blocked/PIKO.CSV"))));
    auto document = open(path);
    // Once: a folder at PIKO.CSV is told as a file that cannot be read.
    document->tellAboutTheDataFile();
    document->tellIfTheDataCannotBeSaved();
    QCOMPARE(m_messenger.errors.size(), told ? 1 : 0);
    if (told)
        QVERIFY(m_messenger.errors.first().contains(QDir::toNativeSeparators(path)));
}

// The notice lists rescue files left by earlier runs and names both the file and the place of
// PIKO.CSV, so the user knows what belongs where.
void TestCalendarDocument::noticeOfRescueFiles()
{
    auto document = open(dataFolder());
    // The rescue folder does not exist yet, which must count as having no rescue files.
    document->tellAboutRescueFiles();
    QVERIFY(m_messenger.informations.isEmpty());

    QVERIFY(QDir().mkpath(m_rescueDir));
    // Follows the name pattern of real rescue files; a file with another name might not be found.
    const QString rescue = m_rescueDir + QStringLiteral("/PIKO-rescue-20261220-041500.CSV");
    QVERIFY(writeFile(rescue, writeDayData(model())));
    document->tellAboutRescueFiles();
    QCOMPARE(m_messenger.informations.size(), 1);
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(rescue)));
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(dayDataPath(dataFolder()))));
}

void TestCalendarDocument::unusableStartMonthKeepsTheDataFile_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("dayChanged");
    QTest::addColumn<bool>("copyTaken");
    QTest::newRow("after the year 9999, untouched") << "10000年6月" << false << false;
    QTest::newRow("ending after 9999, untouched") << "9997年10月" << false << false;
    QTest::newRow("before the year 100, untouched") << "100年1月" << false << false;
    QTest::newRow("no month, untouched") << "来年" << false << false;
    QTest::newRow("after 9999, a day changed") << "10000年6月" << true << false;
    QTest::newRow("after 9999, a recovery copy taken") << "10000年6月" << false << true;
}

// With a start month that cannot be used, the program shows another period, and the old data lies
// outside it. A save without changes must leave the file alone; a save with changes rewrites it
// after the old contents are set aside.
void TestCalendarDocument::unusableStartMonthKeepsTheDataFile()
{
    QFETCH(QString, stored);
    QFETCH(bool, dayChanged);
    QFETCH(bool, copyTaken);
    // The data of the period last used.
    CalendarModel before;
    // Memo and period lie in the year 9997, far from the month shown instead, so rewriting the
    // file would drop this record.
    before.fixPeriod(QDate(9997, 6, 1));
    before.cellAt(QDate(9997, 7, 7))->memo1 = QStringLiteral("七夕");
    const QString csv = dayDataPath(dataFolder());
    QVERIFY(saveDayData(before, csv).ok);
    const QByteArray kept = readFile(csv);
    m_settings->save(Keys::Start, stored);
    // A run on the calendar shown instead ended without saving.
    CalendarModel unsaved;
    // startMonth() gives the month used in place of the stored one, so the copy is made for the
    // period the document will show.
    unsaved.fixPeriod(m_settings->startMonth());
    unsaved.cellAt(unsaved.period().firstDay.addDays(3))->memo1 = QStringLiteral("未保存");
    if (copyTaken) {
        QVERIFY(QDir().mkpath(m_recoveryDir));
        QVERIFY(writeFile(recoveryPath(), writeDayData(unsaved)));
    }

    auto document = open(dataFolder());
    QCOMPARE(m_messenger.questions.size(), copyTaken ? 1 : 0);
    document->tellAboutUnusableStartMonth();
    QCOMPARE(m_messenger.informations.size(), 1);
    QVERIFY2(m_messenger.informations.first().contains(stored), qPrintable(m_messenger.informations.first()));
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(csv)));
    QVERIFY(CalendarPeriod::fitsSupportedYears(model().period().firstDay));
    // Day 10 of the period shown, taken from the model because the replacement month is not fixed
    // in this test.
    if (dayChanged)
        QVERIFY(document->apply(toggleDayEdit(model().period().firstDay.addDays(10))));
    QVERIFY(document->saveCalendar(true));
    QVERIFY(!document->lastSaveFailed());
    // Three outcomes: a taken copy is written as it was, a changed day gives a different file, and
    // an untouched run leaves the same bytes.
    if (copyTaken)
        QCOMPARE(readFile(csv), writeDayData(unsaved));
    else if (dayChanged)
        QVERIFY(readFile(csv) != kept);
    else
        QCOMPARE(readFile(csv), kept);
    // What the file held for its own period is kept beside it once it is rewritten.
    if (dayChanged || copyTaken)
        QCOMPARE(readFile(document->setAsidePath()), kept);
    // The setting itself is left for the user to see.
    QCOMPARE(m_settings->text(Keys::Start), stored);
}

// Edits go through the history: one accepted edit is one step with its own text, and undo reverses
// it in the model.
void TestCalendarDocument::editsAreStepsOfTheHistory()
{
    auto document = open(dataFolder());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 4, 1))));
    QVERIFY(model().cellAt(QDate(2026, 4, 1))->isHoliday());
    QCOMPARE(document->history().undoText(), dayChangeText(QDate(2026, 4, 1)));
    // A date without a cell changes nothing and makes no step.
    QVERIFY(!document->apply(toggleDayEdit(QDate(2030, 1, 1))));
    // Still 1 after the refused edit, so undo does not meet a step that does nothing.
    QCOMPARE(document->history().undoCount(), 1);
    document->history().undo();
    QVERIFY(!model().cellAt(QDate(2026, 4, 1))->isHoliday());
}

void TestCalendarDocument::unreadableDataFileIsNeverWrittenOver_data()
{
    QTest::addColumn<NotAFile>("notAFile");
    QTest::addColumn<bool>("edited");
    QTest::newRow("a folder, edited") << NotAFile::Folder << true;
    QTest::newRow("a folder, untouched") << NotAFile::Folder << false;
    QTest::newRow("a FIFO, edited") << NotAFile::Fifo << true;
    QTest::newRow("a FIFO, untouched") << NotAFile::Fifo << false;
    QTest::newRow("a link to /dev/zero, edited") << NotAFile::DeviceLink << true;
    QTest::newRow("a socket, edited") << NotAFile::Socket << true;
    QTest::newRow("beyond 64 MB, edited") << NotAFile::Huge << true;
}

// When something at the place of PIKO.CSV cannot be read, the document starts empty and must not
// save over it. Changes of the run go to a rescue file; without changes there is nothing to keep.
void TestCalendarDocument::unreadableDataFileIsNeverWrittenOver()
{
    QFETCH(NotAFile, notAFile);
    QFETCH(bool, edited);
    const QString csv = dayDataPath(dataFolder());
    QVERIFY(putNotAFile(csv, notAFile));

    auto document = open(dataFolder());
    // Set by the load; the refused write and the missing recovery copy below follow from it.
    QVERIFY(document->dataFileUnreadable());
    document->tellAboutTheDataFile();
    document->tellIfTheDataCannotBeSaved();
    // One message at the start, with the file and why; the calendar is empty.
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY2(m_messenger.errors[0].contains(QDir::toNativeSeparators(csv)), qPrintable(m_messenger.errors[0]));
    QVERIFY(!document->loaded().errorString.isEmpty());
    // The reason in the message is the one the load recorded, so the two cannot drift apart.
    QVERIFY(m_messenger.errors[0].contains(document->loaded().errorString));
    if (edited)
        QVERIFY(document->apply(dayMemoEdit(QDate(2026, 2, 11), QStringLiteral("大事な予定"), QString())));
    QVERIFY(!document->writeDataFile().ok);

    // Returns true without a question: the data is in the rescue file or unchanged, and asking
    // could not make the file writable.
    QVERIFY(document->saveCalendar(true));
    QVERIFY(notAFileIsUntouched(csv, notAFile));
    // The run's changes are in a rescue file, never in a recovery copy that
    // a later start would offer over the file.
    QVERIFY(!QFile::exists(recoveryPath()));
    const QStringList rescues = rescueFiles(m_rescueDir);
    QCOMPARE(rescues.size(), edited ? 1 : 0);
    // Only an edited run has something that did not reach PIKO.CSV, so an untouched one does not
    // count as failed.
    QCOMPARE(document->lastSaveFailed(), edited);
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    if (edited) {
        QCOMPARE(readFile(rescues[0]), writeDayData(model()));
        QCOMPARE(m_messenger.informations.size(), 1);
        QVERIFY(m_messenger.informations[0].contains(QDir::toNativeSeparators(rescues[0])));
    } else {
        QVERIFY(m_messenger.informations.isEmpty());
    }
}

// A file that may be written but not read is the risky case: a save could replace it though its
// contents were never seen.
void TestCalendarDocument::fileWithoutReadPermissionIsKept()
{
    CalendarModel stored = january2026();
    stored.cellAt(QDate(2026, 3, 3))->memo1 = QStringLiteral("ひなまつり");
    const QString csv = dayDataPath(dataFolder());
    QVERIFY(saveDayData(stored, csv).ok);
    QVERIFY(QFile(csv).setPermissions(QFileDevice::WriteOwner));
    // A user such as root can read the file all the same, and the test would then prove nothing.
    if (QFile(csv).open(QIODevice::ReadOnly))
        QSKIP("running with rights that ignore file permissions");
    auto document = open(dataFolder());
    QVERIFY(document->dataFileUnreadable());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 5))));
    QVERIFY(document->saveCalendar(true));
    // Reading is allowed again only so that the test can compare the contents.
    QVERIFY(QFile(csv).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readFile(csv), writeDayData(stored));
    QCOMPARE(rescueFiles(m_rescueDir).size(), 1);
}

void TestCalendarDocument::recordsARewriteDropsAreSetAsideOnce_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("told");
    // Neither last field is a usable number: "abc" has no digits, and twenty nines exceed even a
    // 64-bit integer.
    QTest::newRow("two records that cannot be read")
        << QByteArray("1,#2026-01-05#,\"a\",\"b\",abc\r\n1,#2026-01-06#,\"c\",\"d\",99999999999999999999\r\n")
        << "2 件の記録は、読み込めませんでした";
    // A calendar that started in October 2025 before the start month changed.
    QTest::newRow("records of months that left the period")
        << QByteArray("0,#2025-12-01#,\"\",\"年末\",0\r\n1,#2025-11-03#,\"文化の日\",\"\",-1\r\n")
        << "2 件の記録は、カレンダーの期間 (2026年1月から12ヶ月間) の外にあります";
}

// Records that cannot be kept would vanish with the next rewrite, so the whole file is set aside
// first, once, however often the program starts before that rewrite.
void TestCalendarDocument::recordsARewriteDropsAreSetAsideOnce()
{
    QFETCH(QByteArray, records);
    QFETCH(QString, told);
    CalendarModel stored = january2026();
    stored.cellAt(QDate(2026, 3, 3))->memo1 = QStringLiteral("ひなまつり");
    // A good file with the bad records appended, so the test also shows that the readable records
    // still load.
    const QByteArray held = writeDayData(stored) + records;
    const QString csv = dayDataPath(dataFolder());
    QVERIFY(writeFile(csv, held));
    // Lists the folder anew at each call, so the count is that of the moment.
    const auto setAside
        = [this] { return QDir(dataFolder()).entryList({ QStringLiteral("PIKO-set-aside-*.CSV") }, QDir::Files); };

    auto document = open(dataFolder());
    document->tellAboutTheDataFile();
    QCOMPARE(m_messenger.informations.size(), 1);
    QVERIFY2(m_messenger.informations[0].contains(told), qPrintable(m_messenger.informations[0]));
    QCOMPARE(setAside().size(), 1);
    QVERIFY(m_messenger.informations[0].contains(QDir::toNativeSeparators(document->setAsidePath())));
    QCOMPARE(readFile(document->setAsidePath()), held);
    QCOMPARE(model().cellAt(QDate(2026, 3, 3))->memo1, QStringLiteral("ひなまつり"));

    // A start that ends before any rewrite keeps no second copy.
    document.reset();
    document = open(dataFolder());
    document->tellAboutTheDataFile();
    QCOMPARE(setAside().size(), 1);

    QVERIFY(document->saveCalendar(true));
    // The rewrite holds only the records in the model; the dropped ones live on in the file set
    // aside.
    QCOMPARE(readFile(csv), writeDayData(model()));
    QCOMPARE(readFile(QDir(dataFolder()).filePath(setAside().constFirst())), held);

    // The file as rewritten holds all it is read as: nothing more to tell or keep.
    document.reset();
    m_messenger = FakeMessenger();
    document = open(dataFolder());
    document->tellAboutTheDataFile();
    QVERIFY(m_messenger.informations.isEmpty());
    QVERIFY(document->setAsidePath().isEmpty());
    QVERIFY(document->saveCalendar(true));
    // A save of the clean file adds no second set-aside copy.
    QCOMPARE(setAside().size(), 1);
}

// If the original cannot be kept beside the file, the document refuses to rewrite it: the start
// tells of this, and the direct write and the save both fail with the file unchanged.
void TestCalendarDocument::setAsideThatCannotBeMadeKeepsTheFile()
{
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    CalendarModel stored = january2026();
    stored.cellAt(QDate(2026, 3, 3))->memo1 = QStringLiteral("ひなまつり");
    const QByteArray held = writeDayData(stored) + "1,#2026-01-05#,\"a\",\"b\",abc\r\n";
    const QString csv = disk.filePath(QStringLiteral("PIKO.CSV"));
    // Written while the file system still takes writes; the remount below makes it read-only,
    // which stops the set-aside copy.
    QVERIFY(writeFile(csv, held));
    // Nothing can be made beside the file now, neither a link nor a copy.
    QCOMPARE(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    auto document = open(disk.path());
    document->tellAboutTheDataFile();
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY2(
        m_messenger.errors[0].contains(QStringLiteral("元のファイルを残せない")), qPrintable(m_messenger.errors[0]));
    QVERIFY(document->setAsidePath().isEmpty());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 1, 7))));
    // Called directly to get at the reason for the refusal, which saveCalendar() shows only as a
    // question.
    const DayDataWriteResult refused = document->writeDataFile();
    QVERIFY(!refused.ok);
    QVERIFY2(refused.errorString.contains(QStringLiteral("元のファイルを残せない")), qPrintable(refused.errorString));
    // Without agreement to end unsaved, saveCalendar() returns false and the program stays open.
    m_messenger.answers = { false };
    QVERIFY(!document->saveCalendar(true));
    QCOMPARE(readFile(csv), held);
}

// The document speaks through the messenger interface and needs no window, so the tests run
// without a display.
QTEST_GUILESS_MAIN(TestCalendarDocument)
#include "tst_calendardocument.moc"
