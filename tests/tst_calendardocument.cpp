// SPDX-License-Identifier: MIT
// The open calendar without a window: loading, the recovery offer, the
// checked save, the rescue file and the notice of rescue files.
#include "core/calendardocument.h"
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/recoverycopy.h"
#include "core/rescuefile.h"
#include "core/settingsstore.h"
#include "tests/fakemessenger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.flush();
}
} // namespace

class TestCalendarDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadReadsTheDataFolderOfTheSettings();
    void saveWritesTheFileAndRemovesTheCopy();
    void failedSaveAsks_data();
    void failedSaveAsks();
    void failedSaveWithNobodyToAnswerWritesARescueFile();
    void recoveryOffer_data();
    void recoveryOffer();
    void noticeOfRescueFiles();
    void editsAreStepsOfTheHistory();

private:
    // Opens the calendar of January 2026 to December 2026 from dataFolder.
    std::unique_ptr<CalendarDocument> open(const QString &dataFolder);
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data")); }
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
    QLocale::setDefault(QLocale::c());
}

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
    m_model = CalendarModel();
    m_messenger = FakeMessenger();
}

void TestCalendarDocument::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<CalendarDocument> TestCalendarDocument::open(const QString &folder)
{
    m_settings->save(Keys::Path, folder);
    auto document = std::make_unique<CalendarDocument>(m_model, *m_settings, m_messenger, m_dir->path());
    document->setRescueFolder(m_rescueDir);
    document->setRecoveryFolder(m_recoveryDir);
    document->findDataFolder();
    document->fixPeriod();
    m_model.setWeekStart(0);
    document->load();
    document->offerRecovery();
    return document;
}

void TestCalendarDocument::loadReadsTheDataFolderOfTheSettings()
{
    CalendarModel stored;
    stored.fixPeriod(QDate(2026, 1, 1));
    stored.setWeekStart(0);
    stored.setFirstCellDate(stored.computeFirstCellDate());
    stored.cellAt(QDate(2026, 3, 3))->memo1 = QStringLiteral("ひなまつり");
    QVERIFY(saveDayData(stored, dayDataPath(dataFolder())).ok);

    auto document = open(dataFolder());
    QCOMPARE(document->dataFolder(), dataFolder());
    QCOMPARE(m_model.period().firstDay, QDate(2026, 1, 1));
    QCOMPARE(m_model.cellAt(QDate(2026, 3, 3))->memo1, QStringLiteral("ひなまつり"));
    QVERIFY(!document->history().canUndo());
    QVERIFY(m_messenger.questions.isEmpty());
}

void TestCalendarDocument::saveWritesTheFileAndRemovesTheCopy()
{
    auto document = open(dataFolder());
    QVERIFY(document->apply(dayMemoEdit(QDate(2026, 5, 5), QStringLiteral("こどもの日"), QString())));
    QVERIFY(document->recoveryCopy());
    document->recoveryCopy()->writeNow();
    QVERIFY(QFile::exists(recoveryPath()));

    QVERIFY(document->saveDayData(true));
    QVERIFY(!document->lastSaveFailed());
    QCOMPARE(readFile(dayDataPath(dataFolder())), writeDayData(m_model));
    QVERIFY(!QFile::exists(recoveryPath()));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestCalendarDocument::failedSaveAsks_data()
{
    QTest::addColumn<bool>("endUnsaved");
    QTest::newRow("ends unsaved") << true;
    QTest::newRow("stays") << false;
}

void TestCalendarDocument::failedSaveAsks()
{
    QFETCH(bool, endUnsaved);
    auto document = open(m_dir->filePath(QStringLiteral("no/such/folder")));
    m_messenger.answers = { endUnsaved };
    QCOMPARE(document->saveDayData(true), endUnsaved);
    QVERIFY(document->lastSaveFailed());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(m_messenger.errorQuestions.first().endsWith(QStringLiteral("保存せずに終了しますか？")));
    QVERIFY(rescueFiles(m_rescueDir).isEmpty());
}

void TestCalendarDocument::failedSaveWithNobodyToAnswerWritesARescueFile()
{
    auto document = open(m_dir->filePath(QStringLiteral("no/such/folder")));
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 2, 11))));
    document->setNobodyToAnswer();
    QVERIFY(document->saveDayData(document->someoneCanAnswer()));
    QVERIFY(document->lastSaveFailed());
    QVERIFY(m_messenger.errorQuestions.isEmpty());
    const QStringList rescues = rescueFiles(m_rescueDir);
    QCOMPARE(rescues.size(), 1);
    QCOMPARE(readFile(rescues.first()), writeDayData(m_model));
    // The copy stays for the next start.
    QVERIFY(QFile::exists(Recovery::pathFor(m_recoveryDir, dayDataPath(document->dataFolder()))));
}

void TestCalendarDocument::recoveryOffer_data()
{
    QTest::addColumn<bool>("take");
    QTest::newRow("taken") << true;
    QTest::newRow("set aside") << false;
}

void TestCalendarDocument::recoveryOffer()
{
    QFETCH(bool, take);
    CalendarModel earlier;
    earlier.fixPeriod(QDate(2026, 1, 1));
    earlier.setWeekStart(0);
    earlier.setFirstCellDate(earlier.computeFirstCellDate());
    earlier.cellAt(QDate(2026, 6, 1))->memo2 = QStringLiteral("未保存");
    QVERIFY(QDir().mkpath(m_recoveryDir));
    QVERIFY(writeFile(recoveryPath(), writeDayData(earlier)));

    m_messenger.answers = { take };
    auto document = open(dataFolder());
    QCOMPARE(m_messenger.questions, QStringList { Recovery::questionText() });
    QCOMPARE(m_model.cellAt(QDate(2026, 6, 1))->memo2, take ? QStringLiteral("未保存") : QString());
    // Taking the copy is where the history starts, not a step to undo.
    QVERIFY(!document->history().canUndo());
    QVERIFY(m_messenger.errors.isEmpty());
    if (!take)
        QVERIFY(!QFile::exists(recoveryPath()));
}

void TestCalendarDocument::noticeOfRescueFiles()
{
    auto document = open(dataFolder());
    document->tellAboutRescueFiles();
    QVERIFY(m_messenger.informations.isEmpty());

    QVERIFY(QDir().mkpath(m_rescueDir));
    const QString rescue = m_rescueDir + QStringLiteral("/PIKO-rescue-20261220-041500.CSV");
    QVERIFY(writeFile(rescue, writeDayData(m_model)));
    document->tellAboutRescueFiles();
    QCOMPARE(m_messenger.informations.size(), 1);
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(rescue)));
    QVERIFY(m_messenger.informations.first().contains(QDir::toNativeSeparators(dayDataPath(dataFolder()))));
}

void TestCalendarDocument::editsAreStepsOfTheHistory()
{
    auto document = open(dataFolder());
    QVERIFY(document->apply(toggleDayEdit(QDate(2026, 4, 1))));
    QVERIFY(m_model.cellAt(QDate(2026, 4, 1))->isHoliday());
    QCOMPARE(document->history().undoText(), dayChangeText(QDate(2026, 4, 1)));
    // A date without a cell changes nothing and makes no step.
    QVERIFY(!document->apply(toggleDayEdit(QDate(2030, 1, 1))));
    QCOMPARE(document->history().undoCount(), 1);
    document->history().undo();
    QVERIFY(!m_model.cellAt(QDate(2026, 4, 1))->isHoliday());
}

QTEST_GUILESS_MAIN(TestCalendarDocument)
#include "tst_calendardocument.moc"
