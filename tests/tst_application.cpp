// SPDX-License-Identifier: MIT
// The program as a user starts it: separate processes, real settings folder.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/notafile.h"
#include "tests/smallfilesystem.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
QString program()
{
    return qEnvironmentVariable("PIKO_BINARY_DIR") + QStringLiteral("/piko");
}

QByteArray fingerprint(const QStringList &files)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &path : files) {
        QFile file(path);
        hash.addData(path.toUtf8());
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}
// Display n of 127.0.0.1 is TCP port 6000 + n: a listener there that never
// answers. The kernel takes the connection from its backlog.
struct SilentServer
{
    int socket = -1;
    int display = 0;

    bool listen()
    {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (display = 100; socket >= 0 && display < 200; ++display) {
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(quint16(6000 + display));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                return ::listen(socket, 4) == 0;
        }
        return false;
    }
    ~SilentServer()
    {
        if (socket >= 0)
            ::close(socket);
    }
};
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void printsAndExitsWithoutWindow_data();
    void printsAndExitsWithoutWindow();
    void noDisplayIsAMessage_data();
    void noDisplayIsAMessage();
    void signalsCloseAndSave_data();
    void signalsCloseAndSave();
    void secondInstanceIsRefused_data();
    void secondInstanceIsRefused();
    void fullDiskAtATerminationSignal_data();
    void fullDiskAtATerminationSignal();
    void ownFileThatIsNoFile_data();
    void ownFileThatIsNoFile();

private:
    void startFirst(QProcess &process);

    std::unique_ptr<QTemporaryDir> m_home;
    QProcessEnvironment m_environment;
    QString m_settingsFile;
    QString m_dataFolder;
};

void TestApplication::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_settingsFile = m_home->filePath(QStringLiteral("config/ぴこれだ.ini"));
    m_dataFolder = m_home->filePath(QStringLiteral("calendar"));
    QDir().mkpath(m_dataFolder);
    QDir().mkpath(m_home->filePath(QStringLiteral("config")));
    // Keep PIKO.CSV out of the build tree.
    QFile settings(m_settingsFile);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[System]\nPath=" + m_dataFolder.toUtf8()
        + "\nStart=2000\xe5\xb9\xb4"
          "4\xe6\x9c\x88\n");
}

void TestApplication::printsAndExitsWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutContains");
    QTest::addColumn<QString>("stderrContains");
    QTest::newRow("--help") << QStringList { "--help" } << 0 << "--list-holidays"
                            << "";
    QTest::newRow("--version") << QStringList { "--version" } << 0 << "1."
                               << "";
    QTest::newRow("--version after a Qt option") << QStringList { "-style", "Fusion", "--version" } << 0 << "1."
                                                 << "";
    QTest::newRow("--help after -platform")
        << QStringList { "-platform", "offscreen", "--help" } << 0 << "--list-holidays"
        << "";
    QTest::newRow("--help before a Qt option") << QStringList { "--help", "-platform", "xcb" } << 0 << "--list-holidays"
                                               << "";
    QTest::newRow("--list-holidays among Qt options")
        << QStringList { "-style", "Fusion", "--list-holidays", "2024-01-01", "-reverse", "2024-01-31" } << 0
        << "2024-01-01\t"
        << "";
    QTest::newRow("unknown option") << QStringList { "--frobnicate" } << 2 << ""
                                    << "--frobnicate";
    QTest::newRow("unknown option after a Qt option")
        << QStringList { "-platform", "xcb", "--no-such-option" } << 2 << ""
        << "--no-such-option";
    QTest::newRow("stray argument") << QStringList { "file.txt" } << 2 << ""
                                    << "file.txt";
    QTest::newRow("--version with an argument") << QStringList { "--version", "extra" } << 2 << ""
                                                << "使い方: piko --version";
    QTest::newRow("--help with an argument") << QStringList { "-h", "--list-holidays" } << 2 << ""
                                             << "使い方: piko --help";
}

void TestApplication::printsAndExitsWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutContains);
    QFETCH(QString, stderrContains);
    // No display at all: these must not need one.
    QProcessEnvironment environment = m_environment;
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QByteArray before = fingerprint({ m_settingsFile });
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program(), arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(stdoutContains));
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(stderrContains));
    QCOMPARE(fingerprint({ m_settingsFile }), before);
    QVERIFY(!QFile::exists(m_dataFolder + QStringLiteral("/PIKO.CSV")));
}

void TestApplication::noDisplayIsAMessage_data()
{
    // NAME=value sets a variable; "QT_QPA_PLATFORM=" leaves it empty, which Qt reads as unset.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    // A server on the display's port that takes the connection and never answers.
    QTest::addColumn<bool>("silentServer");
    QTest::addColumn<QString>("named");
    QTest::newRow("no DISPLAY") << QStringList { "QT_QPA_PLATFORM=" } << QStringList {} << false
                                << "(DISPLAY は設定されていません)";
    QTest::newRow("nobody at the display") << QStringList { "QT_QPA_PLATFORM=xcb", "DISPLAY=127.0.0.1:1" }
                                           << QStringList {} << false << "(DISPLAY=127.0.0.1:1)";
    QTest::newRow("-display nobody is at")
        << QStringList { "QT_QPA_PLATFORM=" } << QStringList { "-display", "127.0.0.1:1" } << false
        << "(-display 127.0.0.1:1)";
    QTest::newRow("Wayland, then X11") << QStringList { "QT_QPA_PLATFORM=wayland;xcb" } << QStringList {} << false
                                       << "(WAYLAND_DISPLAY は設定されていません, DISPLAY は設定されていません)";
    QTest::newRow("a display that does not answer")
        << QStringList { "QT_QPA_PLATFORM=xcb" } << QStringList {} << true << "(DISPLAY=127.0.0.1:";
}

void TestApplication::noDisplayIsAMessage()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, silentServer);
    QFETCH(QString, named);
    QProcessEnvironment changed = m_environment;
    for (const char *variable : { "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE" })
        changed.remove(QString::fromLatin1(variable));
    for (const QString &setting : environment)
        changed.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    SilentServer server;
    if (silentServer) {
        QVERIFY(server.listen());
        changed.insert(QStringLiteral("DISPLAY"), QStringLiteral("127.0.0.1:%1").arg(server.display));
    }
    const QByteArray before = fingerprint({ m_settingsFile });
    QProcess process;
    process.setProcessEnvironment(changed);
    process.start(program(), arguments);
    QVERIFY(process.waitForFinished(40000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("piko: ディスプレイに接続できません。") + named), qPrintable(errors));
    QCOMPARE(fingerprint({ m_settingsFile }), before);
    QVERIFY(!QFile::exists(m_dataFolder + QStringLiteral("/PIKO.CSV")));
}

void TestApplication::startFirst(QProcess &process)
{
    process.setProcessEnvironment(m_environment);
    process.start(program(), {});
    QVERIFY(process.waitForStarted(10000));
    // The first run writes its defaults once the window is being set up.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(m_settingsFile).size() > 200, 20000);
    QTest::qWait(300);
}

void TestApplication::signalsCloseAndSave_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestApplication::signalsCloseAndSave()
{
    QFETCH(int, signalNumber);
    QProcess process;
    startFirst(process);
    QVERIFY(!QFile::exists(m_dataFolder + QStringLiteral("/PIKO.CSV")));
    ::kill(static_cast<pid_t>(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QFile file(m_dataFolder + QStringLiteral("/PIKO.CSV"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    QCOMPARE(contents.count("\r\n"), 12);
    QVERIFY(contents.startsWith("0,#2000-04-01#,\"\",\"\",0\r\n"));
}

void TestApplication::secondInstanceIsRefused_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::newRow("same user") << false;
    // Another settings store (another user) with its System/Path on the same PIKO.CSV.
    QTest::newRow("other settings, same data folder") << true;
}

void TestApplication::secondInstanceIsRefused()
{
    QFETCH(bool, otherUser);
    QProcess first;
    startFirst(first);
    const QStringList files { m_settingsFile, m_dataFolder + QStringLiteral("/PIKO.CSV") };
    const QByteArray before = fingerprint(files);

    QProcessEnvironment environment = m_environment;
    QString otherSettings;
    if (otherUser) {
        const QString config = m_home->filePath(QStringLiteral("other-config"));
        QVERIFY(QDir().mkpath(config));
        otherSettings = config + QStringLiteral("/ぴこれだ.ini");
        QFile settings(otherSettings);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[System]\nPath=" + m_dataFolder.toUtf8() + "\n");
        settings.close();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    }
    const QByteArray otherBefore = fingerprint({ otherSettings });
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program(), {});
    QVERIFY(second.waitForStarted(10000));
    // It waits on its message box; whatever it does meanwhile must leave the files alone.
    QVERIFY(!second.waitForFinished(1500));
    QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("複数起動できません。")));
    QCOMPARE(fingerprint(files), before);
    QCOMPARE(fingerprint({ otherSettings }), otherBefore);
    second.kill();
    second.waitForFinished(5000);
    QCOMPARE(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(20000));
    QVERIFY(QFile::exists(m_dataFolder + QStringLiteral("/PIKO.CSV")));
}

void TestApplication::fullDiskAtATerminationSignal_data()
{
    QTest::addColumn<qint64>("bytesLeft");
    QTest::newRow("no room") << qint64(0);
    QTest::newRow("one page free") << qint64(4096);
}

void TestApplication::fullDiskAtATerminationSignal()
{
    QFETCH(qint64, bytesLeft);
    SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    // The data folder on the small file system, holding a calendar with a memo.
    QFile settings(m_settingsFile);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[System]\nPath=" + disk.path().toUtf8()
        + "\nStart=2000\xe5\xb9\xb4"
          "4\xe6\x9c\x88\n");
    settings.close();
    QByteArray old;
    for (int month = 0; month < 12; ++month)
        old += "0,#" + QDate(2000, 4, 1).addMonths(month).toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
            + "#,\"\",\"\",0\r\n";
    for (int day = 0; day < 300; ++day)
        old += "1,#" + QDate(2000, 4, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
            + "#,\"memo\",\"\",-1\r\n";
    const QString csv = disk.filePath(QStringLiteral("PIKO.CSV"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(old), old.size());
    file.close();
    QVERIFY(disk.fillLeaving(bytesLeft));

    QProcess process;
    startFirst(process);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // Nobody can answer: the program ends by itself, says so, and keeps the data.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QFile kept(csv);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    const QString rescueFolder = m_home->filePath(QStringLiteral("data/ぴこれだ"));
    const QStringList rescues = QDir(rescueFolder).entryList({ QStringLiteral("PIKO-rescue-*.CSV") });
    QCOMPARE(rescues.size(), 1);
    QVERIFY2(err.contains(QDir(rescueFolder).filePath(rescues[0])), qPrintable(err));
    QFile rescue(QDir(rescueFolder).filePath(rescues[0]));
    QVERIFY(rescue.open(QIODevice::ReadOnly));
    QCOMPARE(rescue.readAll(), old);
}

void TestApplication::ownFileThatIsNoFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<NotAFile>("notAFile");
    QTest::addColumn<QStringList>("arguments");
    // -1: the window, which waits on its message box.
    QTest::addColumn<int>("exitCode");
    const QStringList window;
    const QStringList pdf { "--print-to-pdf", "out.pdf" };
    QTest::newRow("settings FIFO, window") << "config/ぴこれだ.ini" << NotAFile::Fifo << window << -1;
    QTest::newRow("settings FIFO, --print-to-pdf") << "config/ぴこれだ.ini" << NotAFile::Fifo << pdf << 1;
    QTest::newRow("settings link to /dev/zero, --print-to-png")
        << "config/ぴこれだ.ini" << NotAFile::DeviceLink << QStringList { "--print-to-png", "pages" } << 1;
    QTest::newRow("settings FIFO, --export-ics")
        << "config/ぴこれだ.ini" << NotAFile::Fifo << QStringList { "--export-ics", "out.ics" } << 1;
    QTest::newRow("user lock FIFO, window") << "config/ぴこれだ.lock" << NotAFile::Fifo << window << -1;
    QTest::newRow("user lock folder, window") << "config/ぴこれだ.lock" << NotAFile::Folder << window << -1;
    QTest::newRow("data folder lock FIFO, window") << "calendar/.PIKO.CSV.lock" << NotAFile::Fifo << window << -1;
    QTest::newRow("data folder lock link to /dev/zero, window")
        << "calendar/.PIKO.CSV.lock" << NotAFile::DeviceLink << window << -1;
    QTest::newRow("--rules FIFO") << "rules.ini" << NotAFile::Fifo
                                  << QStringList { "--list-holidays", "2024-01-01", "2024-01-31", "--rules" } << 1;
    QTest::newRow("--rules link to /dev/zero")
        << "rules.ini" << NotAFile::DeviceLink
        << QStringList { "--list-holidays", "2024-01-01", "2024-01-31", "--rules" } << 1;
}

// Neither waits (a FIFO) nor reads for good (a device): the window says at
// once which file is wrong, a command refuses with it, and the thing in the
// file's place stays as it was.
void TestApplication::ownFileThatIsNoFile()
{
    QFETCH(QString, file);
    QFETCH(NotAFile, notAFile);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const QString path = m_home->filePath(file);
    QFile::remove(path);
    QVERIFY(putNotAFile(path, notAFile));
    if (arguments.contains("--rules"))
        arguments << path;
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(m_home->path());
    process.start(program(), arguments);
    QVERIFY(process.waitForStarted(10000));
    QString err;
    if (exitCode < 0) {
        QTRY_VERIFY2_WITH_TIMEOUT(
            (err += QString::fromUtf8(process.readAllStandardError())).contains(path), qPrintable(err), 10000);
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished(5000);
    } else {
        QVERIFY(process.waitForFinished(10000));
        err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(err.contains(path), qPrintable(err));
        QVERIFY(!QFile::exists(m_home->filePath("out.pdf")));
        QVERIFY(!QFile::exists(m_home->filePath("out.ics")));
        QVERIFY(!QFile::exists(m_home->filePath("pages/page-01.png")));
    }
    QVERIFY(notAFileIsUntouched(path, notAFile));
    QVERIFY(!QFile::exists(m_dataFolder + QStringLiteral("/PIKO.CSV")));
}

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"
