// SPDX-License-Identifier: MIT
#include "core/singleinstance.h"
#include "tests/notafile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray lockOf(qint64 pid, const QByteArray &name, const QString &host)
{
    return QByteArray::number(pid) + '\n' + name + '\n' + host.toUtf8() + '\n';
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void leftLocks_data();
    void leftLocks();
    void liveLockIsKeptWhileItsOwnerRuns();
    void unwritableFolderIsNoRefusal();
    void lockThatIsNoFile_data() { addNotAFileRows(); }
    void lockThatIsNoFile();

private:
    // A live process of this machine that is not the program, and one that "is".
    QProcess m_stranger;
};

void TestSingleInstance::initTestCase()
{
    m_stranger.start(QStringLiteral("sleep"), { QStringLiteral("300") });
    QVERIFY(m_stranger.waitForStarted());
}

void TestSingleInstance::cleanupTestCase()
{
    m_stranger.kill();
    m_stranger.waitForFinished();
}

void TestSingleInstance::leftLocks_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("programName");
    QTest::addColumn<bool>("takenOver");
    const QString here = QSysInfo::machineHostName();
    const qint64 stranger = m_stranger.processId();
    const qint64 self = QCoreApplication::applicationPid();
    const QString me = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QTest::newRow("empty") << QByteArray() << me << true;
    QTest::newRow("all NUL") << QByteArray(64, '\0') << me << true;
    QTest::newRow("random bytes") << QByteArray("\x8f\x13garbage\xff\xfe\n\x01") << me << true;
    QTest::newRow("process number 0") << lockOf(0, "piko", here) << me << true;
    QTest::newRow("negative process number") << lockOf(-5, "piko", here) << me << true;
    QTest::newRow("owner gone") << lockOf(999999, "piko", here) << me << true;
    QTest::newRow("our own process number") << lockOf(self, me.toUtf8(), here) << me << true;
    // The lock says "sleep", and a sleep runs under that number, but sleep is not this program.
    QTest::newRow("live process that is not the program") << lockOf(stranger, "sleep", here) << me << true;
    QTest::newRow("live instance of the program") << lockOf(stranger, "sleep", here) << "sleep" << false;
    QTest::newRow("another machine, owner unknown here") << lockOf(999999, "piko", "elsewhere.example") << me << false;
    QTest::newRow("another machine, number alive here")
        << lockOf(stranger, "sleep", "elsewhere.example") << me << false;
    QTest::newRow("another machine, name with an underscore")
        << lockOf(999999, "piko", "build_07.example") << me << false;
    QTest::newRow("junk host name, owner gone") << lockOf(999999, "piko", "\x8f\x13garbage\u00ff") << me << true;
    QTest::newRow("host name with a blank, owner gone") << lockOf(999999, "piko", "my pc") << me << true;
    QTest::newRow("host label over 63 characters, owner gone")
        << lockOf(999999, "piko", QString(64, u'a') + ".example") << me << true;
    QTest::newRow("empty label, owner gone") << lockOf(999999, "piko", "pc..example") << me << true;
    QTest::newRow("junk host name, live instance of the program")
        << lockOf(stranger, "sleep", "\x01\x02") << "sleep" << false;
}

void TestSingleInstance::leftLocks()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, programName);
    QFETCH(bool, takenOver);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("piko.lock"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    SingleInstance instance(path, programName);
    QCOMPARE(instance.acquire(), takenOver ? SingleInstance::Result::Acquired : SingleInstance::Result::HeldByAnother);
    if (takenOver) {
        // The lock now names this process.
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
    } else {
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), contents);
    }
}

void TestSingleInstance::liveLockIsKeptWhileItsOwnerRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("piko.lock"));
    SingleInstance first(path);
    QCOMPARE(first.acquire(), SingleInstance::Result::Acquired);
    SingleInstance second(path);
    QCOMPARE(second.acquire(), SingleInstance::Result::HeldByAnother);
}

void TestSingleInstance::unwritableFolderIsNoRefusal()
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plainfile")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    SingleInstance instance(dir.filePath(QStringLiteral("plainfile/piko.lock")));
    QCOMPARE(instance.acquire(), SingleInstance::Result::Unavailable);
}

// Neither waited on (a FIFO) nor read for good (a device), nor taken for
// another instance's: the lock's place names what is wrong with it.
void TestSingleInstance::lockThatIsNoFile()
{
    QFETCH(NotAFile, notAFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".PIKO.CSV.lock"));
    QVERIFY(putNotAFile(path, notAFile));
    SingleInstance instance(path);
    QCOMPARE(instance.acquire(), SingleInstance::Result::NotALockFile);
    QVERIFY2(instance.errorString().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" を読めません。")),
        qPrintable(instance.errorString()));
    QVERIFY(notAFileIsUntouched(path, notAFile));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
