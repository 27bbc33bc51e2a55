// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/recoverycopy.h"
#include "core/settingkeys.h"
#include "core/settingsstore.h"
#include "core/singleinstance.h"
#include "ical/icalendarmodes.h"
#include "tests/notafile.h"
#include "tests/outputtargets.h"
#include "tests/printcommandhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
// Tests the command line's export and import by calling their functions on a temporary home and
// checking the exit code, both output texts and the files left on disk. init lays out a fresh home
// with family.ics, run() and import() call the command with streams on m_out and m_err, and
// cellOf() and readAll() look at the result in the data file. The exit codes expected are 0 for
// success, 1 for a failure and 2 for bad arguments. Tests of a refusal compare the data file's
// bytes before and after. One test starts the real program, to see its standard output.
const QTimeZone tokyo("Asia/Tokyo");

// Two events in the home's period (October 2026 to September 2027), one
// before it and one that cannot be read.
const QByteArray christmas = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//JA\r\n"
                             "BEGIN:VEVENT\r\nUID:a@test\r\nDTSTART;VALUE=DATE:20261224\r\n"
                             "SUMMARY:クリスマス会\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:b@test\r\nDTSTART:20261225T090000Z\r\n"
                             "DTEND:20261225T100000Z\r\nSUMMARY:大掃除\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:c@test\r\nDTSTART;VALUE=DATE:20251224\r\n"
                             "SUMMARY:去年\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:d@test\r\nSUMMARY:日付なし\r\nEND:VEVENT\r\n"
                             "END:VCALENDAR\r\n";

// What the import says of the fourth of those events.
const QString christmasSkipped = QStringLiteral("piko: 読み飛ばした予定: 20 行目: DTSTART がありません (日付なし)\n");

// Returns an empty array both for an empty file and for one that cannot be opened. Nothing is
// translated, so line ends compare byte for byte.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestIcsModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportsTheCalendar();
    void exportRefusesBadArgumentsAndReportsAFailedWrite();
    void exportTargetsThatAreNoNewFile_data();
    void exportTargetsThatAreNoNewFile();
    void exportToStandardOutput();
    void importsWithTheOptions_data();
    void importsWithTheOptions();
    void importRefusesBadArguments_data();
    void importRefusesBadArguments();
    void importRefusesWhileTheProgramRuns();
    void importOfABadFileChangesNothing();
    void unreadableDataFileIsRefused_data();
    void unreadableDataFileIsRefused();
    void fileWithoutReadPermissionIsRefused_data();
    void fileWithoutReadPermissionIsRefused();
    void importRefusesWhileARecoveryCopyWaits();
    void failedSaveAfterTheImport_data();
    void failedSaveAfterTheImport();
    void importKeepsAFileWithUnreadableRecords_data();
    void importKeepsAFileWithUnreadableRecords();
    void namesAtMostTwentySkippedEvents();
    void saysWhenItReadsShiftJis();
    void reportsWhatItCannotOpen_data();
    void reportsWhatItCannotOpen();

private:
    // Fits commands that take exactly these five parameters, as runExportIcs does. runImportIcs
    // takes a time zone as well and goes through import() instead.
    int run(int (*command)(const QStringList &, SettingsStore &, const QString &, QTextStream &, QTextStream &),
        const QStringList &arguments);
    int import(const QStringList &arguments);
    QString dayDataFile() const { return dayDataPath(m_home->dataFolder); }
    DayCell cellOf(const QDate &date) const;

    // Held by pointer so that init can build a new home for each test and cleanup can delete it.
    std::unique_ptr<PrintCommandHome> m_home;
    QString m_icsFile;
    // Both texts grow over all the calls within one test. A test that compares exactly, or looks
    // for something a previous call may have said, clears them in between.
    QString m_out;
    QString m_err;
};

// Has to come before the first init, which deletes the recovery folder with all it holds: test
// mode keeps that away from the user's own folder.
void TestIcsModes::initTestCase()
{
    // The recovery copies of the window go to a folder of the test's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestIcsModes::init()
{
    // A copy left by an earlier test could make the next import refuse, as
    // importRefusesWhileARecoveryCopyWaits shows.
    QDir(Recovery::folder()).removeRecursively();
    m_home = std::make_unique<PrintCommandHome>();
    QVERIFY(m_home->create());
    m_icsFile = m_home->out.filePath(QStringLiteral("family.ics"));
    // The file is closed when this local goes out of scope at the end of init, so the text is on
    // disk before a test reads it.
    QFile file(m_icsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(christmas), christmas.size());
    m_out.clear();
    m_err.clear();
}

void TestIcsModes::cleanup()
{
    m_home.reset();
}

// The streams write into the member strings and append to what is there. Settings and program
// folder come from the current home, so init must have run.
int TestIcsModes::run(
    int (*command)(const QStringList &, SettingsStore &, const QString &, QTextStream &, QTextStream &),
    const QStringList &arguments)
{
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    return command(arguments, *m_home->settings, m_home->programFolder, out, err);
}

int TestIcsModes::import(const QStringList &arguments)
{
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    // The zone is fixed so that results do not depend on the machine. The second event starts at
    // 09:00 UTC on 25 December, which is 18:00 on the same day in Tokyo.
    return runImportIcs(arguments, *m_home->settings, m_home->programFolder, out, err, tokyo);
}

// Loads the data file into a new model, so it shows what was saved and not what some model still
// holds. The date must lie between October 2026 and September 2027, because the cell is
// dereferenced; it is returned by value, as the model ends with the call.
DayCell TestIcsModes::cellOf(const QDate &date) const
{
    CalendarModel model;
    // The period comes before the loading, which sorts records into those inside and outside it.
    model.fixPeriod(QDate(2026, 10, 1));
    model.setWeekStart(0);
    loadDayData(model, dayDataFile());
    return *model.cellAt(date);
}

void TestIcsModes::exportsTheCalendar()
{
    const QString target = m_home->out.filePath(QStringLiteral("out.ics"));
    QCOMPARE(run(runExportIcs, { target }), 0);
    QCOMPARE(m_err, QString());
    QVERIFY(m_out.contains(target));
    const QString text = QString::fromUtf8(readAll(target));
    QVERIFY(text.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
    // The calendar's own identifier, made at the first export and kept.
    const QString id = m_home->settings->text(Keys::IcsCalendarId);
    QCOMPARE(id.size(), 32);
    QVERIFY(text.contains(QStringLiteral("UID:20261224-day-%1@piko").arg(id)));
    // The day holds "イブ" and "ケーキ" in its two memo lines, which the export joins with " / ". Its
    // holiday flag becomes the category.
    QVERIFY(text.contains(QStringLiteral("SUMMARY:イブ / ケーキ\r\nCATEGORIES:休日\r\n")));
    QVERIFY(text.contains(QStringLiteral("UID:20270101-month-%1@piko").arg(id)));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:年末の大掃除\r\n")));
    // A second export to the same path replaces the file and must keep the identifier. The UIDs
    // contain it, and a calendar program recognises an event it already has by its UID.
    QCOMPARE(run(runExportIcs, { target }), 0);
    QCOMPARE(m_home->settings->text(Keys::IcsCalendarId), id);
    QVERIFY(QString::fromUtf8(readAll(target)).contains(QStringLiteral("UID:20261224-day-%1@piko").arg(id)));
}

void TestIcsModes::exportRefusesBadArgumentsAndReportsAFailedWrite()
{
    // Exactly one argument is accepted: none and two both give 2, as opposed to 1 for a target
    // that cannot be written.
    QCOMPARE(run(runExportIcs, {}), 2);
    QVERIFY(m_err.contains(exportIcsUsage()));
    QCOMPARE(run(runExportIcs, { QStringLiteral("a.ics"), QStringLiteral("b.ics") }), 2);
    m_err.clear();
    const QString target = m_home->out.filePath(QStringLiteral("no/such/folder/out.ics"));
    QCOMPARE(run(runExportIcs, { target }), 1);
    QVERIFY2(m_err.contains(target), qPrintable(m_err));
    // The missing folders are not created on the way, and no part of a file is left.
    QVERIFY(!QFile::exists(target));
}

void TestIcsModes::exportTargetsThatAreNoNewFile_data()
{
    OutputTargets::addRows();
}

// Runs the export against each kind of target that OutputTargets sets up. A refused target must be
// named in the error together with the reason.
void TestIcsModes::exportTargetsThatAreNoNewFile()
{
    QFETCH(QString, made);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    OutputTargets::Target target(m_home->out.path(), made);
    QVERIFY(target.made());
    QCOMPARE(run(runExportIcs, { target.path() }), exitCode);
    const QByteArray received = target.received();
    // The target is told whether the export succeeded, since what counts as unchanged depends on
    // that.
    QVERIFY(target.stillAsItWas(exitCode == 0));
    if (exitCode != 0) {
        QVERIFY2(m_err.contains(target.path()) && m_err.contains(reason), qPrintable(m_err));
        return;
    }
    QCOMPARE(m_err, QString());
    // For targets whose name in the row starts with a slash the content is not compared; the exit
    // code, the silent error output and the state of the target still are.
    if (!made.startsWith(QLatin1Char('/'))) {
        QVERIFY(received.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(received.endsWith("END:VCALENDAR\r\n"));
    }
}

void TestIcsModes::exportToStandardOutput()
{
    // The settings must be on disk before the program starts, because another process cannot see
    // values still held in memory here.
    m_home->settings->sync();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the child process at the test's home, so that it reads this calendar and these
    // settings instead of the user's.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->home.filePath(QStringLiteral("data")));
    // The child inherits this folder. If "-" were taken for a file name, the file would turn up
    // here, where the last check looks for it.
    QDir::setCurrent(m_home->out.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko"),
        { QStringLiteral("--export-ics"), QStringLiteral("-") });
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // The calendar and nothing else: no word of where it went.
    const QByteArray received = process.readAllStandardOutput();
    QVERIFY(received.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(received.endsWith("END:VCALENDAR\r\n"));
    QVERIFY(received.contains("SUMMARY:イブ / ケーキ\r\n"));
    QVERIFY(!QFile::exists(m_home->out.filePath(QStringLiteral("-"))));
}

void TestIcsModes::importsWithTheOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<DayCell>("christmasEve");
    QTest::addColumn<DayCell>("christmas");
    QTest::addColumn<QString>("counts");
    // The same for all rows: the event without a DTSTART is skipped, and the one of December 2025
    // lies before the period.
    const QString rest = QStringLiteral("、読み飛ばした予定 1 件、期間外の予定 1 件\n");
    QTest::newRow("defaults: line 2, appended") << QStringList {} << DayCell { -1, "イブ", "ケーキ・クリスマス会" }
                                                << DayCell { 0, "", "大掃除" } << "入れた予定 2 件" + rest;
    QTest::newRow("line 1, replaced, as holidays")
        << QStringList { "--memo-line", "1", "--existing", "replace", "--holiday" }
        << DayCell { -1, "クリスマス会", "ケーキ" } << DayCell { -1, "大掃除", "" } << "入れた予定 2 件" + rest;
    QTest::newRow("kept: the eve's line is taken")
        << QStringList { "--existing", "keep" } << DayCell { -1, "イブ", "ケーキ" } << DayCell { 0, "", "大掃除" }
        << "入れた予定 1 件、メモがすでにあり入れなかった予定 1 件" + rest;
}

void TestIcsModes::importsWithTheOptions()
{
    QFETCH(QStringList, options);
    QFETCH(DayCell, christmasEve);
    QFETCH(DayCell, christmas);
    QFETCH(QString, counts);
    QCOMPARE(import(QStringList { m_icsFile } + options), 0);
    // A skipped event is reported on the error output although the import succeeds with 0. The
    // counts go to the normal output.
    QCOMPARE(m_err, christmasSkipped);
    QCOMPARE(m_out, counts);
    QCOMPARE(cellOf(QDate(2026, 12, 24)), christmasEve);
    QCOMPARE(cellOf(QDate(2026, 12, 25)), christmas);
}

// Each row breaks one rule of the command line. They must end with 2 and the usage text, so the
// arguments are judged before a file is looked for: a missing file would be a failure with 1.
void TestIcsModes::importRefusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no file") << QStringList {};
    QTest::newRow("line 3") << QStringList { "family.ics", "--memo-line", "3" };
    QTest::newRow("unknown rule") << QStringList { "family.ics", "--existing", "merge" };
    QTest::newRow("option without value") << QStringList { "family.ics", "--existing" };
    QTest::newRow("two files") << QStringList { "a.ics", "b.ics" };
    QTest::newRow("unknown option") << QStringList { "family.ics", "--force" };
}

void TestIcsModes::importRefusesBadArguments()
{
    QFETCH(QStringList, arguments);
    const QByteArray before = readAll(dayDataFile());
    QCOMPARE(import(arguments), 2);
    QVERIFY(m_err.contains(importIcsUsage()));
    QCOMPARE(readAll(dayDataFile()), before);
}

void TestIcsModes::importRefusesWhileTheProgramRuns()
{
    const QByteArray before = readAll(dayDataFile());
    {
        // There are two locks, one for the data folder and one for the settings file. Each is held
        // alone here, so each must be enough to refuse the import. The braces end its life and
        // release it before the next step.
        SingleInstance running(SingleInstance::dataFolderLockFilePath(m_home->dataFolder));
        QCOMPARE(running.acquire(), SingleInstance::Result::Acquired);
        QCOMPARE(import({ m_icsFile }), 1);
        QVERIFY(m_err.contains(QStringLiteral("起動しているため")));
        QCOMPARE(readAll(dayDataFile()), before);
    }
    {
        SingleInstance running(SingleInstance::defaultLockFilePath(m_home->settings->fileName()));
        QCOMPARE(running.acquire(), SingleInstance::Result::Acquired);
        QCOMPARE(import({ m_icsFile }), 1);
        QCOMPARE(readAll(dayDataFile()), before);
    }
    // Once the program has ended, the import runs.
    QCOMPARE(import({ m_icsFile }), 0);
    // Shows that the refusals came from the locks: the same call changes the data file once both
    // are released.
    QVERIFY(readAll(dayDataFile()) != before);
}

void TestIcsModes::importOfABadFileChangesNothing()
{
    const QByteArray before = readAll(dayDataFile());
    QFile file(m_icsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Half of the text lacks the closing END:VCALENDAR. The file is closed before the import so
    // that exactly this half is on disk.
    file.write(christmas.left(christmas.size() / 2));
    file.close();
    QCOMPARE(import({ m_icsFile }), 1);
    QVERIFY(m_err.contains(QStringLiteral("「family.ics」は途中で切れているか壊れているため読み込めません。")));
    QCOMPARE(m_out, QString());
    QCOMPARE(readAll(dayDataFile()), before);
}

// Things that can sit under the data file's name without being a usable file. Reading a FIFO with
// no writer would wait forever and /dev/zero never ends, so a refusal has to come without trying
// to read to the end.
void TestIcsModes::unreadableDataFileIsRefused_data()
{
    QTest::addColumn<NotAFile>("notAFile");
    QTest::addColumn<bool>("importing");
    QTest::newRow("import, a folder") << NotAFile::Folder << true;
    QTest::newRow("import, a FIFO") << NotAFile::Fifo << true;
    QTest::newRow("import, a link to /dev/zero") << NotAFile::DeviceLink << true;
    QTest::newRow("import, a socket") << NotAFile::Socket << true;
    QTest::newRow("import, beyond 64 MB") << NotAFile::Huge << true;
    QTest::newRow("export, a FIFO") << NotAFile::Fifo << false;
    QTest::newRow("export, beyond 64 MB") << NotAFile::Huge << false;
}

void TestIcsModes::unreadableDataFileIsRefused()
{
    QFETCH(NotAFile, notAFile);
    QFETCH(bool, importing);
    const QString csv = dayDataFile();
    // The name must be free before something else can be put in its place.
    QVERIFY(QFile::remove(csv));
    QVERIFY(putNotAFile(csv, notAFile));
    const QString target = m_home->out.filePath(QStringLiteral("out.ics"));
    QCOMPARE(importing ? import({ m_icsFile }) : run(runExportIcs, { target }), 1);
    QVERIFY2(m_err.contains(QDir::toNativeSeparators(csv)), qPrintable(m_err));
    QCOMPARE(m_out, QString());
    QVERIFY(!QFile::exists(target));
    QVERIFY(notAFileIsUntouched(csv, notAFile));
    // Refusing also means not moving the thing aside, unlike a readable file with bad records,
    // which importKeepsAFileWithUnreadableRecords finds kept under such a name.
    QVERIFY(QDir(m_home->dataFolder).entryList({ QStringLiteral("*set-aside*") }).isEmpty());
}

void TestIcsModes::fileWithoutReadPermissionIsRefused_data()
{
    QTest::addColumn<bool>("importing");
    QTest::newRow("import") << true;
    QTest::newRow("export") << false;
}

void TestIcsModes::fileWithoutReadPermissionIsRefused()
{
    QFETCH(bool, importing);
    const QString csv = dayDataFile();
    const QByteArray held = readAll(csv);
    QVERIFY(QFile(csv).setPermissions(QFileDevice::WriteOwner));
    // A user such as root can read the file in spite of its permissions. The case cannot be set up
    // then, so the test is skipped instead of failing.
    if (QFile(csv).open(QIODevice::ReadOnly))
        QSKIP("running with rights that ignore file permissions");
    const QString target = m_home->out.filePath(QStringLiteral("out.ics"));
    QCOMPARE(importing ? import({ m_icsFile }) : run(runExportIcs, { target }), 1);
    QVERIFY(!QFile::exists(target));
    QVERIFY2(m_err.contains(QDir::toNativeSeparators(csv)), qPrintable(m_err));
    // The right to read must be back before the comparison, or readAll would return an empty
    // array.
    QVERIFY(QFile(csv).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readAll(csv), held);
}

// A copy that holds more than the data file stops the import until the user has decided about it;
// one with the same content does not.
void TestIcsModes::importRefusesWhileARecoveryCopyWaits()
{
    const QByteArray before = readAll(dayDataFile());
    const QString copy = Recovery::pathFor(Recovery::folder(), dayDataFile());
    // init removed the folder, so it has to be made again before the copy can be written.
    QVERIFY(QDir().mkpath(Recovery::folder()));
    // What a run that crashed left: one more memo than PIKO.CSV holds.
    CalendarModel crashed;
    crashed.fixPeriod(QDate(2026, 10, 1));
    crashed.setWeekStart(0);
    loadDayData(crashed, dayDataFile());
    // Adds one memo to the data just loaded, on a day inside the period. That makes the copy
    // differ from the data file.
    crashed.cellAt(QDate(2026, 11, 3))->memo1 = QStringLiteral("未保存");
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(writeDayData(crashed)) > 0);
    file.close();

    QCOMPARE(import({ m_icsFile }), 1);
    QVERIFY2(m_err.contains(QDir::toNativeSeparators(copy)), qPrintable(m_err));
    QVERIFY(m_err.contains(QStringLiteral("復元するかどうか")));
    QCOMPARE(readAll(dayDataFile()), before);
    // Both must survive the refusal: the data file unchanged, and the copy that holds the unsaved
    // memo.
    QVERIFY(QFile::exists(copy));

    // A copy that holds no more than PIKO.CSV waits for nothing.
    QVERIFY(QFile::remove(copy));
    // QFile::copy does not overwrite, which is why the earlier copy is removed first.
    QVERIFY(QFile::copy(dayDataFile(), copy));
    // The exact comparison two lines down would otherwise meet the refusal's message too.
    m_err.clear();
    QCOMPARE(import({ m_icsFile }), 0);
    QCOMPARE(m_err, christmasSkipped);
    // The import clears away the copy that had nothing to add.
    QVERIFY(!QFile::exists(copy));
    QVERIFY(readAll(dayDataFile()) != before);
}

void TestIcsModes::failedSaveAfterTheImport_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("said");
    // The two rows fail at different points: a folder under the file's name stops the loading,
    // while a missing data folder gets as far as the saving. The text expected in the message
    // tells them apart.
    QTest::newRow("a folder in PIKO.CSV's place") << "calendar"
                                                  << "読み込めません";
    QTest::newRow("no data folder") << "no/such/folder"
                                    << "保存できません";
}

void TestIcsModes::failedSaveAfterTheImport()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, said);
    const QString folder = m_home->home.filePath(dataFolder);
    // Sends the import to another data folder than the one the home was made with, so the paths
    // below are built from this folder.
    m_home->settings->save(Keys::Path, folder);
    if (QFile::exists(dayDataPath(folder))) {
        QVERIFY(QFile::remove(dayDataPath(folder)));
        QVERIFY(QDir().mkpath(dayDataPath(folder)));
    }
    QCOMPARE(import({ m_icsFile }), 1);
    QVERIFY2(m_err.contains(said), qPrintable(m_err));
    QVERIFY(m_err.contains(QDir::toNativeSeparators(dayDataPath(folder))));
    QCOMPARE(m_out, QString());
    // One comparison for both rows. In the first the folder exists and the data path must still be
    // a directory. In the second both sides are false, and would differ if the import had created
    // the data folder.
    QCOMPARE(QFileInfo(dayDataPath(folder)).isDir(), QFileInfo::exists(folder));
}

void TestIcsModes::importKeepsAFileWithUnreadableRecords_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("told");
    QTest::newRow("an unreadable flag") << QByteArray("1,#2026-11-03#,\"a\",\"b\",abc\r\n")
                                        << "読み込めなかった記録 1 件を含む元のファイル";
    // The period ends on 30 September 2027, so both days lie just after it. They are well formed
    // and counted apart from the unreadable ones.
    QTest::newRow("two days after the period")
        << QByteArray("1,#2027-10-01#,\"a\",\"\",0\r\n1,#2027-10-02#,\"\",\"b\",-1\r\n")
        << "期間外の記録 2 件を含む元のファイル";
    // The first record has nothing after its last comma, and an empty flag counts as unreadable as
    // well.
    QTest::newRow("both") << QByteArray("1,#2026-11-03#,\"a\",\"b\",\r\n1,#2027-10-01#,\"a\",\"\",0\r\n")
                          << "読み込めなかった記録 1 件と期間外の記録 1 件を含む元のファイル";
}

void TestIcsModes::importKeepsAFileWithUnreadableRecords()
{
    QFETCH(QByteArray, records);
    QFETCH(QString, told);
    QFile file(dayDataFile());
    // Appending leaves the good records in place, so the file stays usable and the import goes on.
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write(records) > 0);
    file.close();
    const QByteArray before = readAll(dayDataFile());
    QCOMPARE(import({ m_icsFile }), 0);
    const QStringList aside = QDir(m_home->dataFolder).entryList({ QStringLiteral("PIKO-set-aside-*.CSV") });
    QCOMPARE(aside.size(), 1);
    const QString asidePath = QDir(m_home->dataFolder).filePath(aside[0]);
    // The file set aside equals the original byte for byte, so the records the calendar could not
    // take are still to be found there. It has to be read before the import and not after, as the
    // import saves the data file anew.
    QCOMPARE(readAll(asidePath), before);
    QVERIFY2(m_out.contains(QDir::toNativeSeparators(asidePath)), qPrintable(m_out));
    QVERIFY2(m_out.contains(told), qPrintable(m_out));
    QCOMPARE(cellOf(QDate(2026, 12, 25)), (DayCell { 0, "", "大掃除" }));
}

void TestIcsModes::namesAtMostTwentySkippedEvents()
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//JA\r\n";
    for (int i = 0; i < 23; ++i)
        text += "BEGIN:VEVENT\r\nSUMMARY:" + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    QFile file(m_icsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QCOMPARE(import({ m_icsFile }), 0);
    const QStringList lines = m_err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Twenty events are named and one last line stands for the other 23 - 20 = 3. The normal
    // output still counts all 23.
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.first(), QStringLiteral("piko: 読み飛ばした予定: 4 行目: DTSTART がありません (0)"));
    QCOMPARE(lines.at(19), QStringLiteral("piko: 読み飛ばした予定: 61 行目: DTSTART がありません (19)"));
    QCOMPARE(lines.last(), QStringLiteral("piko: ほかに読み飛ばした予定 3 件"));
    QCOMPARE(m_out, QStringLiteral("入れた予定 0 件、読み飛ばした予定 23 件、期間外の予定 0 件\n"));
}

void TestIcsModes::saysWhenItReadsShiftJis()
{
    // init has already written family.ics, and QFile::copy fails when the target exists.
    QFile::remove(m_icsFile);
    QVERIFY(QFile::copy(
        qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/tests/data/ical/shiftjis.ics"), m_icsFile));
    QCOMPARE(import({ m_icsFile }), 0);
    // The remark on the encoding goes to the error output without making the import fail. The
    // exact match also shows that no event was skipped.
    QCOMPARE(m_err, QStringLiteral("piko: 「family.ics」はUTF-8 ではないため Shift_JIS (CP932) として読みました。\n"));
    QVERIFY(m_out.contains(QStringLiteral("期間外の予定 2 件")));
}

void TestIcsModes::reportsWhatItCannotOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Opens, but every read fails: not "not iCalendar".
    QTest::newRow("a file whose reads fail") << "/proc/self/mem"
                                             << "「mem」を開けません。";
    QTest::newRow("a folder") << "/tmp"
                              << "「tmp」を開けません。";
}

// A file that cannot be read gives 1 and no counts, and leaves the data file as it was. The
// message names only the last part of the path, "mem" for /proc/self/mem.
void TestIcsModes::reportsWhatItCannotOpen()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QByteArray before = readAll(dayDataFile());
    QCOMPARE(import({ file }), 1);
    QVERIFY2(m_err.contains(message), qPrintable(m_err));
    QCOMPARE(m_out, QString());
    QCOMPARE(readAll(dayDataFile()), before);
}

// The commands are called here without any window, so an application object without a GUI is
// enough and the tests need no display.
QTEST_GUILESS_MAIN(TestIcsModes)
#include "tst_icalendarmodes.moc"
