// SPDX-License-Identifier: MIT
#include "core/regularfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Builds a temporary folder holding one example of each kind of path the table needs, then runs
// the same rows through readRegularFile() and checkRegularFile(). The rows pair a name and a size
// limit with the expected fault, reason and bytes, so both functions are held to one table, except
// where only reading can reveal the fault. initTestCase() must succeed first, since the rows name
// files that it creates. A last test opens a file through openRegularFile() and inspects the flags
// of the descriptor itself.
Q_DECLARE_METATYPE(RegularFileFault)

namespace {
// Nine bytes, with CRLF line ends and two bytes that are not valid UTF-8, so a read that
// translated line ends or decoded text would not compare equal.
const QByteArray Contents = "a,b\r\n\x82\xa0\r\n";

// Binding is what creates the socket's entry in the folder. The descriptor is stored in fd even
// when a later step fails, so the caller has to close it in either case.
bool makeSocket(const QString &path, int *fd)
{
    *fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name that fills sun_path is refused too: one byte must stay zero, from the initialiser
    // above, to end the name.
    if (*fd < 0 || name.size() >= static_cast<int>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return ::bind(*fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}
} // namespace

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void read_data();
    void read();
    // QTest looks up rows by the test's name plus _data, so this forwarding gives check() the same
    // table as read().
    void check_data() { read_data(); }
    void check();
    void openedFileBlocksAgain();

private:
    // An absolute name passes unchanged, which lets a row name /dev/zero or a /proc file beside
    // those in the folder.
    QString path(const QString &name) const { return name.startsWith(u'/') ? name : m_folder.filePath(name); }

    QTemporaryDir m_folder;
    // Stays -1 until makeSocket() runs, so cleanup after an early failure closes nothing.
    int m_socket = -1;
};

void TestRegularFile::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile normal(path("PIKO.CSV"));
    QVERIFY(normal.open(QIODevice::WriteOnly));
    QCOMPARE(normal.write(Contents), Contents.size());
    normal.close();
    QFile empty(path("empty.CSV"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Nothing ever opens this for writing, so a plain blocking open for reading would wait
    // forever.
    QVERIFY(::mkfifo(QFile::encodeName(path("fifo.CSV")).constData(), 0600) == 0);
    QVERIFY(QDir(m_folder.path()).mkdir("folder.CSV"));
    QVERIFY(makeSocket(path("socket.CSV"), &m_socket));
    QVERIFY(QFile::link("/dev/zero", path("zero.CSV")));
    QVERIFY(QFile::link(path("fifo.CSV"), path("fifo-link.CSV")));
    // Sparse: a byte beyond the limit takes no room on the disk.
    QFile huge(path("huge.CSV"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(RegularFileSizeLimit + 1));
    huge.close();
    QFile locked(path("locked.CSV"));
    QVERIFY(locked.open(QIODevice::WriteOnly));
    locked.close();
    // Permissions go last, because the file could not be opened for writing after this.
    QVERIFY(::chmod(QFile::encodeName(path("locked.CSV")).constData(), 0) == 0);
}

void TestRegularFile::cleanupTestCase()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

void TestRegularFile::read_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<RegularFileFault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("bytes");
    const qint64 limit = RegularFileSizeLimit;
    const auto none = RegularFileFault::None;
    const auto notRegular = RegularFileFault::NotRegular;
    const auto tooLarge = RegularFileFault::TooLarge;
    QTest::newRow("normal file") << "PIKO.CSV" << limit << none << "" << Contents;
    QTest::newRow("empty file") << "empty.CSV" << limit << none << "" << QByteArray();
    QTest::newRow("exactly at the limit") << "PIKO.CSV" << qint64(Contents.size()) << none << "" << Contents;
    // With nine bytes in the file and a limit of 8, the reason reads 9 against 8; the row above,
    // with a limit of 9, still passes.
    QTest::newRow("one byte beyond the limit") << "PIKO.CSV" << qint64(Contents.size() - 1) << tooLarge
                                               << QStringLiteral("%1 バイトあり、上限の %2 バイトを超えています。")
                                                      .arg(Contents.size())
                                                      .arg(Contents.size() - 1)
                                               << QByteArray();
    QTest::newRow("sparse beyond the limit")
        << "huge.CSV" << limit << tooLarge
        << QStringLiteral("%1 バイトあり、上限の %2 バイトを超えています。").arg(limit + 1).arg(limit) << QByteArray();
    // A file that says it is empty and then gives more, as one that grows
    // while it is read.
    QTest::newRow("more than its size says, beyond the limit")
        << "/proc/self/maps" << qint64(16) << tooLarge << QStringLiteral("上限の 16 バイトを超えています。")
        << QByteArray();
    QTest::newRow("missing") << "none.CSV" << limit << RegularFileFault::Missing
                             << QStringLiteral("ファイルがありません。") << QByteArray();
    QTest::newRow("FIFO without a writer")
        << "fifo.CSV" << limit << notRegular << QStringLiteral("名前付きパイプで、通常のファイルではありません。")
        << QByteArray();
    // The reason is that of the link's target, so links are followed before the kind of file is
    // judged.
    QTest::newRow("link to a FIFO") << "fifo-link.CSV" << limit << notRegular
                                    << QStringLiteral("名前付きパイプで、通常のファイルではありません。")
                                    << QByteArray();
    QTest::newRow("/dev/zero") << "/dev/zero" << limit << notRegular
                               << QStringLiteral("デバイスで、通常のファイルではありません。") << QByteArray();
    QTest::newRow("link to /dev/zero") << "zero.CSV" << limit << notRegular
                                       << QStringLiteral("デバイスで、通常のファイルではありません。") << QByteArray();
    QTest::newRow("folder") << "folder.CSV" << limit << notRegular
                            << QStringLiteral("フォルダで、通常のファイルではありません。") << QByteArray();
    QTest::newRow("socket") << "socket.CSV" << limit << notRegular
                            << QStringLiteral("ソケットで、通常のファイルではありません。") << QByteArray();
    // Reading the process's own memory at offset 0 fails: a read error, also for root.
    QTest::newRow("read error") << "/proc/self/mem" << limit << RegularFileFault::Unreadable
                                << QStringLiteral("入出力エラーが起きました。") << QByteArray();
    QTest::newRow("no permission") << "locked.CSV" << limit << RegularFileFault::Unreadable
                                   << QStringLiteral("読み取る権限がありません。") << QByteArray();
}

void TestRegularFile::read()
{
    QFETCH(QString, name);
    QFETCH(qint64, sizeLimit);
    QFETCH(RegularFileFault, fault);
    QFETCH(QString, reason);
    QFETCH(QByteArray, bytes);
    // Permission bits do not stop root, so the expected fault would not appear.
    if (name == "locked.CSV" && ::geteuid() == 0)
        QSKIP("root reads any file");
    const RegularFileRead result = readRegularFile(path(name), sizeLimit);
    QCOMPARE(result.fault, fault);
    QCOMPARE(result.ok(), fault == RegularFileFault::None);
    // Rows with a fault expect empty bytes, so a read that fails partway must not hand back what
    // it had.
    QCOMPARE(result.bytes, bytes);
    if (!reason.isEmpty())
        QCOMPARE(result.reason, reason);
    if (fault == RegularFileFault::None) {
        QVERIFY(result.message.isEmpty());
    } else {
        QVERIFY(!result.reason.isEmpty());
        // The message is the path, then the reason: for a missing file, the path followed by
        // を読めません。ファイルがありません。
        QCOMPARE(result.message,
            QStringLiteral("%1 を読めません。%2").arg(QDir::toNativeSeparators(path(name)), result.reason));
    }
}

void TestRegularFile::check()
{
    QFETCH(QString, name);
    QFETCH(qint64, sizeLimit);
    QFETCH(RegularFileFault, fault);
    QFETCH(QString, reason);
    if (name == "locked.CSV" && ::geteuid() == 0)
        QSKIP("root reads any file");
    // Only what the file says of itself: growing shows only when it is read.
    if (name.startsWith("/proc/"))
        fault = RegularFileFault::None;
    const RegularFileCheck result = checkRegularFile(path(name), sizeLimit);
    QCOMPARE(result.fault, fault);
    // The /proc rows keep the reason meant for read(), so it is compared only while a fault is
    // still expected.
    if (fault != RegularFileFault::None && !reason.isEmpty())
        QCOMPARE(result.reason, reason);
}

void TestRegularFile::openedFileBlocksAgain()
{
    const RegularFileOpen file = openRegularFile(path("PIKO.CSV"));
    QVERIFY(file.ok());
    QCOMPARE(file.size, Contents.size());
    // The flags are fetched before the close and tested after it, so a failing check, which
    // returns at once, leaves no descriptor open.
    const int flags = ::fcntl(file.fd, F_GETFL);
    ::close(file.fd);
    QVERIFY(flags != -1);
    QCOMPARE(flags & O_NONBLOCK, 0);
    // The access mode is a field of several bits, not a flag, so it is masked out and compared
    // whole.
    QCOMPARE(flags & O_ACCMODE, O_RDONLY);
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
