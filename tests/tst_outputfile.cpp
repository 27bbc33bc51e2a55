// SPDX-License-Identifier: MIT
#include "core/outputfile.h"
#include "tests/fiforeader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>

namespace {
// An unreadable file and an empty one both give an empty array, so a check against non-empty bytes
// fails in either case.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The local QFile closes and flushes on return, so a caller can
// change the mode or read the path straight away.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Uses lstat, which does not follow links: a symbolic link to a device is not counted as one, nor
// is a regular file put in the device's place.
bool isCharacterDevice(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

// More than a pipe holds, so that a writer must wait for its reader.
QByteArray largeOutput()
{
    QByteArray bytes;
    // The lines are consecutive numbers, so lost, repeated or reordered pieces show up in a
    // comparison. The last one is 53051, which brings the size to 307202 bytes.
    for (int i = 0; bytes.size() < 300 * 1024; ++i)
        bytes += QByteArray::number(i) + '\n';
    return bytes;
}
} // namespace

// The one rule for where an output goes, and the writes by it.
class TestOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void kindOfTarget_data();
    void kindOfTarget();
    void replacesAFileOnlyWhenWrittenWhole();
    void fifoGetsEverythingAndStaysAFifo();
    void cancelledOutputSendsNothing();
    void characterDeviceIsWrittenIntoAndStays_data();
    void characterDeviceIsWrittenIntoAndStays();
    void readerThatWentAwayIsAFailure();
    void refusedTargetKeepsWhatItHolds_data();
    void refusedTargetKeepsWhatItHolds();

private:
    // Held by pointer so that init() can put a new folder in place of the old one, which is
    // deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each data row, so names such as "target" and
// "pipe" start out unused every time.
void TestOutputFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The column "made" is a recipe for kindOfTarget() or, for "-" and names that start with a slash,
// the target itself. An empty reason goes with every kind but Refused.
void TestOutputFile::kindOfTarget_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    const int standardOutput = int(OutputTarget::Kind::StandardOutput);
    const int newFile = int(OutputTarget::Kind::NewFile);
    const int stream = int(OutputTarget::Kind::Stream);
    const int refused = int(OutputTarget::Kind::Refused);
    // What the test makes at the target's name: see kindOfTarget().
    QTest::newRow("-") << "-" << standardOutput << "";
    QTest::newRow("nothing") << "nothing" << newFile << "";
    QTest::newRow("a file") << "file" << newFile << "";
    QTest::newRow("a read-only file") << "read-only file" << refused << "書き込みが禁止されています。";
    // Mode 0464 lets the group write but the owner only read. The test's process owns the file, so
    // the owner's bits decide and the group's do not help.
    QTest::newRow("a file only its group may write")
        << "group-writable file" << refused << "書き込みが禁止されています。";
    // A link is judged as a name that can be replaced, not by what it points to: /dev/null itself
    // is a stream, but a link to it is a new file.
    QTest::newRow("a link to a read-only file") << "link to read-only" << newFile << "";
    QTest::newRow("a link to nothing") << "dangling link" << newFile << "";
    QTest::newRow("a link to /dev/null") << "link to /dev/null" << newFile << "";
    // The exception to the rule for links: one that leads to the program's own open descriptors is
    // refused, with a hint to use "-" instead.
    const QString intoProc
        = QStringLiteral("プログラムの出力先を指すリンクで、置き換えられません。標準出力は - で指定してください。");
    QTest::newRow("a link to this program's standard output") << "link to /proc/self/fd/1" << refused << intoProc;
    QTest::newRow("/dev/stdout") << "/dev/stdout" << refused << intoProc;
    QTest::newRow("/dev/stderr") << "/dev/stderr" << refused << intoProc;
    QTest::newRow("a FIFO") << "fifo" << stream << "";
    QTest::newRow("/dev/null") << "/dev/null" << stream << "";
    QTest::newRow("a folder") << "folder" << refused << "フォルダーです。";
    QTest::newRow("a socket") << "socket" << refused << "ファイルでもデバイスでも名前付きパイプでもありません。";
    QTest::newRow("below a file") << "below a file" << refused << "途中の名前がフォルダーではありません。";
}

// Makes the thing the row names, asks for the verdict and compares it. "nothing" matches no
// branch, so the name stays free in the new folder.
void TestOutputFile::kindOfTarget()
{
    QFETCH(QString, made);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const QString path = made.startsWith(QLatin1Char('/')) || made == QLatin1String("-")
        ? made
        : m_dir->filePath(QStringLiteral("target"));
    const QString other = m_dir->filePath(QStringLiteral("other"));
    int socketFd = -1;
    if (made == QLatin1String("file") || made == QLatin1String("read-only file")
        || made == QLatin1String("group-writable file")) {
        // Written before the chmod, because an ordinary user could not open the file for writing
        // afterwards.
        QVERIFY(writeFile(path, "earlier"));
        if (made != QLatin1String("file"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), made == QLatin1String("read-only file") ? 0444 : 0464)
                == 0);
    } else if (made == QLatin1String("link to read-only")) {
        QVERIFY(writeFile(other, "theirs"));
        QVERIFY(::chmod(QFile::encodeName(other).constData(), 0444) == 0);
        QVERIFY(QFile::link(other, path));
    } else if (made == QLatin1String("dangling link")) {
        // Nothing is made at the other name here, so the link dangles.
        QVERIFY(QFile::link(other, path));
    } else if (made == QLatin1String("link to /dev/null")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    } else if (made == QLatin1String("link to /proc/self/fd/1")) {
        QVERIFY(QFile::link(QStringLiteral("/proc/self/fd/1"), path));
    } else if (made == QLatin1String("fifo")) {
        QVERIFY(FifoReader::make(path));
    } else if (made == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (made == QLatin1String("socket")) {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // Strictly less, so that at least one zero byte of the cleared address remains after the
        // name to end it.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::copy(name.begin(), name.end(), address.sun_path);
        // It is bind() that makes the socket's entry in the folder; closing the descriptor later
        // does not remove it.
        QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    }
    QString target = path;
    if (made == QLatin1String("below a file")) {
        QVERIFY(writeFile(path, "a file"));
        target = path + QStringLiteral("/x");
    }
    const OutputTarget::Verdict verdict = OutputTarget::of(target);
    // Closed before the comparisons, since a failed QCOMPARE returns at once and would leave the
    // descriptor open.
    if (socketFd >= 0)
        ::close(socketFd);
    QCOMPARE(int(verdict.kind), kind);
    QCOMPARE(verdict.reason, reason);
}

void TestOutputFile::replacesAFileOnlyWhenWrittenWhole()
{
    const QString path = m_dir->filePath(QStringLiteral("out.txt"));
    QVERIFY(writeFile(path, "earlier"));
    // A mode unlike the usual 0644 of a new file, so the later check shows that the replacement
    // takes over the old file's permissions.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    {
        OutputFile file(path);
        QVERIFY2(file.open(), qPrintable(file.errorString()));
        QCOMPARE(file.write("new text"), 8);
        // Not before the commit.
        QCOMPARE(contentsOf(path), QByteArray("earlier"));
        QVERIFY(file.commit());
    }
    QCOMPARE(contentsOf(path), QByteArray("new text"));
    // 0640 gives the owner read and write and the group read. Qt reports the current user's rights
    // as well, which here equal the owner's.
    QCOMPARE(QFile::permissions(path),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    // Hidden files are listed too, so a temporary file left beside the output would be found.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "out.txt" });

    // A folder that is not there: nothing to write into, and said why.
    OutputFile nowhere(m_dir->filePath(QStringLiteral("missing/out.txt")));
    QVERIFY(!nowhere.open());
    QCOMPARE(nowhere.errorString(), QStringLiteral("そのファイルやフォルダーはありません。"));
}

void TestOutputFile::fifoGetsEverythingAndStaysAFifo()
{
    const QString path = m_dir->filePath(QStringLiteral("pipe"));
    QVERIFY(FifoReader::make(path));
    // The reader comes first: opening a FIFO for writing alone waits for a reader, or fails at
    // once when it is non-blocking.
    FifoReader reader(path);
    QVERIFY(reader.isOpen());
    const QByteArray bytes = largeOutput();
    OutputFile file(path);
    QVERIFY2(file.open(), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    QCOMPARE(reader.finish(), bytes);
    QVERIFY(FifoReader::isFifo(path));
    // QDir lists a FIFO only with the System flag; without it the expected "pipe" would be
    // missing.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList { "pipe" });
}

void TestOutputFile::cancelledOutputSendsNothing()
{
    const QString path = m_dir->filePath(QStringLiteral("pipe"));
    QVERIFY(FifoReader::make(path));
    FifoReader reader(path);
    {
        OutputFile file(path);
        QVERIFY(file.open());
        QCOMPARE(file.write("half a job"), 10);
        // The ten bytes were accepted by write(), yet the reader must end up with none: what is
        // written may not reach the pipe ahead of a commit.
        file.cancelWriting();
    }
    QCOMPARE(reader.finish(), QByteArray());
    QVERIFY(FifoReader::isFifo(path));
}

void TestOutputFile::characterDeviceIsWrittenIntoAndStays_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("reason");
    QTest::newRow("/dev/null") << "/dev/null"
                               << "";
    // Every write is refused with ENOSPC, as on a full disk.
    QTest::newRow("/dev/full") << "/dev/full"
                               << "ディスクがいっぱいです。";
}

// An empty reason means that commit() must succeed. The device is checked before and after, so
// that a regular file put in its place would be noticed.
void TestOutputFile::characterDeviceIsWrittenIntoAndStays()
{
    QFETCH(QString, device);
    QFETCH(QString, reason);
    QVERIFY(isCharacterDevice(device));
    OutputFile file(device);
    QVERIFY2(file.open(), qPrintable(file.errorString()));
    const QByteArray bytes = largeOutput();
    // Even /dev/full takes the whole size here; the failure is reported by commit(), which callers
    // therefore have to check.
    QCOMPARE(file.write(bytes), bytes.size());
    QCOMPARE(file.commit(), reason.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(file.errorString(), reason);
    QVERIFY(isCharacterDevice(device));
}

void TestOutputFile::readerThatWentAwayIsAFailure()
{
    // Without care the write would end this program by SIGPIPE.
    const QString path = m_dir->filePath(QStringLiteral("pipe"));
    QVERIFY(FifoReader::make(path));
    // O_NONBLOCK opens the reading end without waiting for a writer. A blocking open would hang,
    // as the writer is opened later in this same thread.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    OutputFile file(path);
    QVERIFY(file.open());
    ::close(reader);
    // All 17 bytes are accepted although the reader has gone; as with a full disk, the error comes
    // from commit().
    QCOMPARE(file.write("nobody reads this"), 17);
    QVERIFY(!file.commit());
    QCOMPARE(file.errorString(), QStringLiteral("読み取る側が閉じられました。"));
    QVERIFY(FifoReader::isFifo(path));
}

void TestOutputFile::refusedTargetKeepsWhatItHolds_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("read-only for all") << 0444;
    QTest::newRow("no permission at all") << 0;
    // Mode 0466 lets everyone write except the owner, whose own bits are the ones that apply to
    // this process.
    QTest::newRow("the owner may only read") << 0466;
}

void TestOutputFile::refusedTargetKeepsWhatItHolds()
{
    QFETCH(int, mode);
    const QString path = m_dir->filePath(QStringLiteral("kept.pdf"));
    QVERIFY(writeFile(path, "the user's own"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    OutputFile file(path);
    QVERIFY(!file.open());
    QCOMPARE(file.errorString(), QStringLiteral("書き込みが禁止されています。"));
    // Made readable again before the contents are compared: with mode 0, contentsOf() would return
    // an empty array.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    QCOMPARE(contentsOf(path), QByteArray("the user's own"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "kept.pdf" });
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
