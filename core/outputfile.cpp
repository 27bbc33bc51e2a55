// SPDX-License-Identifier: MIT
#include "core/outputfile.h"

#include "core/replacingfile.h"
#include "core/systemreason.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutputTarget {

namespace {
// By the mode bits as well as by access(): root may write anything, yet a
// file whose owner took away its own write permission is meant to be kept.
bool isReadOnly(const QByteArray &name, const struct stat &info)
{
    return (info.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0;
}
} // namespace

Verdict of(const QString &target)
{
    if (target == standardOutputName)
        return { Kind::StandardOutput, {} };
    const QByteArray name = QFile::encodeName(target);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return { Kind::NewFile, {} };
        return { Kind::Refused, systemReason(errno) };
    }
    if (S_ISLNK(info.st_mode)) {
        // /dev/stdout and /dev/stderr lead into /proc: replacing them would
        // put a file in the system's /dev in their place for every program.
        char points[16] = {};
        const ssize_t length = ::readlink(name.constData(), points, sizeof points - 1);
        if (length > 0 && QByteArrayView(points, length).startsWith("/proc/"))
            return { Kind::Refused,
                QStringLiteral(
                    "プログラムの出力先を指すリンクで、置き換えられません。標準出力は - で指定してください。") };
        return { Kind::NewFile, {} };
    }
    if (S_ISDIR(info.st_mode))
        return { Kind::Refused, QStringLiteral("フォルダーです。") };
    if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
        return { Kind::Refused, QStringLiteral("ファイルでもデバイスでも名前付きパイプでもありません。") };
    if (isReadOnly(name, info))
        return { Kind::Refused, QStringLiteral("書き込みが禁止されています。") };
    return { S_ISREG(info.st_mode) ? Kind::NewFile : Kind::Stream, {} };
}

} // namespace OutputTarget

namespace {
// All of `size` bytes, or the errno of the write that failed. A reader that
// went away is EPIPE here, not a SIGPIPE that would end the program.
int writeAll(int fd, const char *data, qint64 size)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    int error = 0;
    for (qint64 done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, static_cast<size_t>(std::min<qint64>(size - done, 1 << 20)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            break;
        }
        done += written;
    }
    if (error == EPIPE && !pendingBefore) {
        const timespec now = {};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}
} // namespace

OutputFile::OutputFile(const QString &target) : m_target(target) { }

OutputFile::~OutputFile()
{
    cancelWriting();
}

QString OutputFile::displayName() const
{
    return m_target == OutputTarget::standardOutputName ? QStringLiteral("標準出力")
                                                        : QDir::toNativeSeparators(m_target);
}

QString OutputFile::failureMessage() const
{
    const QString name
        = m_target == OutputTarget::standardOutputName ? displayName() : displayName() + QLatin1Char(' ');
    return name + QStringLiteral("に書き込めません。") + errorString();
}

bool OutputFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly)) {
        setErrorString(QStringLiteral("only for writing"));
        return false;
    }
    const OutputTarget::Verdict verdict = OutputTarget::of(m_target);
    m_kind = verdict.kind;
    m_held.clear();
    switch (m_kind) {
    case OutputTarget::Kind::Refused:
        setErrorString(verdict.reason);
        return false;
    case OutputTarget::Kind::NewFile:
        m_file = std::make_unique<ReplacingFile>(m_target);
        if (!m_file->open(WriteOnly)) {
            setErrorString(m_file->errorString());
            m_file.reset();
            return false;
        }
        break;
    case OutputTarget::Kind::StandardOutput:
        m_stream = STDOUT_FILENO;
        break;
    case OutputTarget::Kind::Stream: {
        // No O_CREAT: should the device or FIFO be gone by now, nothing is
        // made in its place.
        const int fd = ::open(QFile::encodeName(m_target).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        struct stat opened = {};
        if (fd < 0 || ::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) {
            setErrorString(fd < 0 ? systemReason(errno) : QStringLiteral("書き込む間に別のものに変わりました。"));
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_stream = fd;
        break;
    }
    }
    return QIODevice::open(mode | Unbuffered);
}

qint64 OutputFile::readData(char *, qint64)
{
    return -1;
}

qint64 OutputFile::writeData(const char *data, qint64 size)
{
    if (m_file) {
        const qint64 written = m_file->write(data, size);
        if (written != size)
            setErrorString(m_file->errorString());
        return written;
    }
    m_held.append(data, size);
    return size;
}

bool OutputFile::writeStream()
{
    int error = writeAll(m_stream, m_held.constData(), m_held.size());
    m_held.clear();
    if (m_stream != STDOUT_FILENO) {
        if (::close(m_stream) != 0 && error == 0)
            error = errno;
    }
    m_stream = -1;
    if (error != 0)
        setErrorString(systemReason(error));
    return error == 0;
}

bool OutputFile::commit()
{
    if (!isOpen())
        return false;
    QIODevice::close();
    if (m_file) {
        const bool committed = m_file->commit();
        if (!committed)
            setErrorString(m_file->errorString());
        m_file.reset();
        return committed;
    }
    return writeStream();
}

void OutputFile::cancelWriting()
{
    if (isOpen())
        QIODevice::close();
    m_file.reset();
    m_held.clear();
    if (m_stream >= 0 && m_stream != STDOUT_FILENO)
        ::close(m_stream);
    m_stream = -1;
}
