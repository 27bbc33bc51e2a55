// SPDX-License-Identifier: MIT
#include "singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <optional>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
QByteArray readLock(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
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
} // namespace

SingleInstance::SingleInstance(const QString &lockFilePath, const QString &programName)
    : m_lock(std::make_unique<QLockFile>(lockFilePath)), m_path(lockFilePath), m_programName(programName)
{
    // Only a gone owner makes a lock stale, never its age.
    m_lock->setStaleLockTime(0);
    if (m_programName.isEmpty())
        m_programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::ownerIsGone() const
{
    const QByteArray contents = readLock(m_path);
    const LockOwner owner = ownerOf(contents);
    if (!owner.named) {
        // A starting instance may not have written its lock yet: look again in a moment.
        QThread::msleep(300);
        return readLock(m_path) == contents;
    }
    if (!owner.host.isEmpty() && owner.host != QSysInfo::machineHostName())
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
    if (m_lock->tryLock(0))
        return Result::Acquired;
    if (m_lock->error() != QLockFile::LockFailedError)
        return Result::Unavailable;
    if (!ownerIsGone())
        return Result::HeldByAnother;
    m_lock->removeStaleLockFile();
    if (m_lock->tryLock(0))
        return Result::Acquired;
    return m_lock->error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Unavailable;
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
