// SPDX-License-Identifier: MIT
#include "core/singleinstance.h"

#include "core/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <optional>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
// The beginning of a lock, where its owner is named; empty when it cannot be
// read. Anything but a regular file gives its fault instead of waiting (a
// FIFO) or reading for good (a device).
QByteArray readLock(const QString &path, RegularFileCheck *fault)
{
    const RegularFileOpen file = openRegularFile(path);
    if (!file.ok()) {
        if (file.fault == RegularFileFault::NotRegular || file.fault == RegularFileFault::TooLarge)
            *fault = file;
        return {};
    }
    QByteArray contents(4096, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::read(file.fd, contents.data() + done, size_t(contents.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(file.fd);
    contents.truncate(done);
    return contents;
}

struct LockOwner
{
    qint64 pid = 0;
    QString host;
    bool named = false;
};

// The first lines of a lock: the owner's process number and its machine's name.
LockOwner ownerOf(const QByteArray &contents)
{
    LockOwner owner;
    const QList<QByteArray> lines = contents.split('\n');
    if (lines.size() < 3)
        return owner;
    bool ok = false;
    owner.pid = lines[0].trimmed().toLongLong(&ok);
    owner.host = QString::fromUtf8(lines[2].trimmed());
    owner.named = ok && owner.pid > 0;
    return owner;
}

// Whether a lock's host text could name a machine: dot-separated labels of
// letters, digits, '-' and '_' (which some machines' names hold), 1 to 63
// characters each, 253 in all.
bool isHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const QString &label : host.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label)
            if (c.unicode() > 0x7f || !(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
                return false;
    }
    return true;
}

// The executable's file name of a process of this machine: nothing when it
// does not run, an empty name when it runs but cannot be told.
std::optional<QString> processName(qint64 pid)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self"))) {
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            return QString();
        return std::nullopt;
    }
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    if (!QFileInfo::exists(proc))
        return std::nullopt;
    QString exe = QFile::symLinkTarget(proc + QStringLiteral("/exe"));
    if (!exe.isEmpty())
        return QFileInfo(exe.remove(QStringLiteral(" (deleted)"))).fileName();
    // Another user's process hides its executable; its short name is public.
    QFile comm(proc + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll().trimmed());
    return QString();
}
// Whether the file lies on a file system that other machines share.
bool onNetworkFileSystem(int fd)
{
    struct statfs info = {};
    if (::fstatfs(fd, &info) != 0)
        return true;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969: // NFS
    case 0x517b: // SMB
    case 0xff534d42: // CIFS
    case 0xfe534d42: // SMB2
    case 0x65735546: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
}
} // namespace

// The lock file names its owner the way QLockFile's does (process number,
// program, machine, machine id, boot id) and is held with flock() while the
// owner runs. Unlike QLockFile it is synced to the disk only where another
// machine reads it: a sync of a busy disk costs the start up to tens of
// milliseconds, and a lock on a local disk means nothing after a crash.
class SingleInstance::LockFile
{
public:
    explicit LockFile(const QString &path) : m_path(QFile::encodeName(path)) { }
    ~LockFile()
    {
        if (m_fd >= 0) {
            ::unlink(m_path.constData());
            ::close(m_fd);
        }
    }

    enum class Outcome { Locked, Held, Failed };

    Outcome tryLock()
    {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno == EEXIST ? Outcome::Held : Outcome::Failed;
        const QByteArray contents = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
            + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
            + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
            + QSysInfo::bootUniqueId() + '\n';
        bool written = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        for (qsizetype done = 0; written && done < contents.size();) {
            const ssize_t n = ::write(fd, contents.constData() + done, size_t(contents.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            written = n > 0;
            done += n;
        }
        if (written && onNetworkFileSystem(fd))
            written = ::fdatasync(fd) == 0;
        if (!written) {
            ::unlink(m_path.constData());
            ::close(fd);
            return Outcome::Failed;
        }
        m_fd = fd;
        return Outcome::Locked;
    }

    // Removes a lock judged stale, unless a live process still holds it.
    bool removeStale()
    {
        // Never waiting: a FIFO put there since it was looked at.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return errno == ENOENT;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool removed = free && ::unlink(m_path.constData()) == 0;
        ::close(fd);
        return removed;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

SingleInstance::SingleInstance(const QString &lockFilePath, const QString &programName)
    : m_lock(std::make_unique<LockFile>(lockFilePath)), m_path(lockFilePath), m_programName(programName)
{
    if (m_programName.isEmpty())
        m_programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::ownerIsGone()
{
    RegularFileCheck fault;
    fault.fault = RegularFileFault::None;
    const QByteArray contents = readLock(m_path, &fault);
    if (!fault.ok()) {
        m_errorString = fault.message;
        return false;
    }
    const LockOwner owner = ownerOf(contents);
    if (!owner.named) {
        // A starting instance may not have written its lock yet: look again in a moment.
        QThread::msleep(300);
        return readLock(m_path, &fault) == contents && fault.ok();
    }
    // A host text no machine can have is damage, not another machine's lock:
    // the process number is then looked up here.
    if (!owner.host.isEmpty() && owner.host != QSysInfo::machineHostName() && isHostName(owner.host))
        return false;
    if (owner.pid == QCoreApplication::applicationPid())
        return true;
    const std::optional<QString> name = processName(owner.pid);
    if (!name)
        return true;
    if (name->isEmpty())
        return false;
    // The kernel's short name is cut to 15 bytes.
    return *name != m_programName && *name != m_programName.left(15);
}

SingleInstance::Result SingleInstance::acquire()
{
    // Only a gone owner makes a lock stale, never its age.
    const auto result = [](LockFile::Outcome outcome) {
        return outcome == LockFile::Outcome::Locked ? Result::Acquired
            : outcome == LockFile::Outcome::Held    ? Result::HeldByAnother
                                                    : Result::Unavailable;
    };
    const LockFile::Outcome first = m_lock->tryLock();
    if (first != LockFile::Outcome::Held)
        return result(first);
    const bool gone = ownerIsGone();
    if (!m_errorString.isEmpty())
        return Result::NotALockFile;
    if (!gone || !m_lock->removeStale())
        return Result::HeldByAnother;
    return result(m_lock->tryLock());
}

QString SingleInstance::defaultLockFilePath(const QString &settingsFileName)
{
    // Beside the settings file: one lock per user and per settings store, and
    // creating it touches no setting.
    const QFileInfo settings(settingsFileName);
    QDir().mkpath(settings.absolutePath());
    return settings.absolutePath() + QLatin1Char('/') + settings.completeBaseName() + QStringLiteral(".lock");
}

QString SingleInstance::dataFolderLockFilePath(const QString &dataFolder)
{
    // Beside PIKO.CSV: users with their own settings still share one file there.
    return dataFolder + QStringLiteral("/.PIKO.CSV.lock");
}
