// SPDX-License-Identifier: MIT
#include "core/datafolder.h"
#include "core/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Where the window, named after the program, keeps its data.
QString windowsPerUserFolder()
{
    const QString own = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(SettingsStore::appName);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(own);
    return folder;
}
} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void choice_data();
    void choice();
    void fileNameIsJoinedWithTheSeparator();
    void perUserFolderIsTheWindowsWhoeverAsks();
};

void TestDataFolder::choice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("programFolderExists");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program folder") << "" << true << "<program>";
    QTest::newRow("System/Path wins") << "/srv/calendar" << true << "/srv/calendar";
    QTest::newRow("trailing separator dropped") << "/srv/calendar/" << true << "/srv/calendar";
    QTest::newRow("unusable program folder") << "" << false << "<per-user>";
    QTest::newRow("System/Path wins there too") << "/srv/calendar" << false << "/srv/calendar";
    QTest::newRow("relative to the program's folder") << "calendar/2026" << true << "<program>/calendar/2026";
    QTest::newRow("relative, going up") << "../shared/" << true << "<program-parent>/shared";
    QTest::newRow("current folder") << "." << true << "<program>";
}

void TestDataFolder::choice()
{
    QFETCH(QString, path);
    QFETCH(bool, programFolderExists);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    if (!path.isEmpty())
        settings.save(Keys::Path, path);
    const QString program = programFolderExists ? dir.path() : dir.filePath(QStringLiteral("gone"));
    const QString perUser = windowsPerUserFolder();
    expected.replace(QStringLiteral("<program-parent>"), QFileInfo(dir.path()).absolutePath())
        .replace(QStringLiteral("<program>"), dir.path())
        .replace(QStringLiteral("<per-user>"), perUser);
    const QString folder = resolveDataFolder(settings, program);
    QCOMPARE(folder, expected);
    if (expected == perUser)
        QVERIFY(QDir(folder).exists());
}

// The command line runs without the window's application name; it must still
// find the PIKO.CSV that the window keeps in the per-user folder.
void TestDataFolder::perUserFolderIsTheWindowsWhoeverAsks()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    const QString window = windowsPerUserFolder();
    QVERIFY(QCoreApplication::applicationName() != SettingsStore::appName);
    QCOMPARE(resolveDataFolder(settings, gone), window);
    QCoreApplication::setApplicationName(SettingsStore::appName);
    const QString named = resolveDataFolder(settings, gone);
    QCoreApplication::setApplicationName(QStringLiteral("tst_datafolder"));
    QCOMPARE(named, window);
}

void TestDataFolder::fileNameIsJoinedWithTheSeparator()
{
    QCOMPARE(dayDataPath(QStringLiteral("/home/u/cal")), QStringLiteral("/home/u/cal/PIKO.CSV"));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
