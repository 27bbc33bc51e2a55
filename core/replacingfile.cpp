// SPDX-License-Identifier: MIT
#include "core/replacingfile.h"

#include "core/systemreason.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A temporary file is only for its owner; the file it becomes gets what a
// new file gets, or what the file it replaces had.
mode_t modeFor(const QString &path)
{
    struct stat earlier = {};
    if (::lstat(QFile::encodeName(path).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode))
        return earlier.st_mode & 07777;
    // Read once, on the first save: changing the mask to read it would race
    // with files other threads create later.
    static const mode_t mask = [] {
        const mode_t current = ::umask(022);
        ::umask(current);
        return current;
    }();
    return 0666 & ~mask;
}
} // namespace

bool renameOnto(const QString &from, const QString &to, QString *errorString)
{
    // rename(2) replaces whatever entry `to` is, a link included, and never
    // follows it; Qt's renames refuse an existing target or resolve links.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errorString)
        *errorString = systemReason(errno);
    return false;
}

ReplacingFile::ReplacingFile(const QString &path) : m_path(path) { }

ReplacingFile::~ReplacingFile()
{
    cancelWriting();
}

bool ReplacingFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly) || m_fd >= 0) {
        setErrorString(QStringLiteral("only for writing"));
        return false;
    }
    const QFileInfo target(m_path);
    // Hidden and beside the path, so the rename stays on one file system.
    QByteArray name = QFile::encodeName(target.dir().filePath(QStringLiteral(".") + target.fileName())) + ".XXXXXX";
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        setErrorString(systemReason(errno));
        return false;
    }
    m_temporaryPath = QFile::decodeName(name);
    m_failed = false;
    if (::fchmod(m_fd, modeFor(m_path)) != 0) {
        setErrorString(systemReason(errno));
        cancelWriting();
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

QString ReplacingFile::temporaryPath() const
{
    return m_temporaryPath;
}

void ReplacingFile::fail(const QString &reason)
{
    if (!m_failed)
        setErrorString(reason);
    m_failed = true;
}

void ReplacingFile::closeDescriptor()
{
    if (m_fd >= 0 && ::close(m_fd) != 0 && errno != EINTR)
        fail(systemReason(errno));
    m_fd = -1;
}

qint64 ReplacingFile::readData(char *, qint64)
{
    return -1;
}

qint64 ReplacingFile::writeData(const char *data, qint64 size)
{
    if (m_failed || m_fd < 0)
        return -1;
    // A file may take less than it is given; what it refuses fails the whole file.
    for (qint64 done = 0; done < size;) {
        const ssize_t written = ::write(m_fd, data + done, static_cast<size_t>(std::min<qint64>(size - done, 1 << 20)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? systemReason(errno) : systemReason(EIO));
            return -1;
        }
        done += written;
    }
    return size;
}

bool ReplacingFile::finish()
{
    if (m_temporaryPath.isEmpty()) {
        fail(QStringLiteral("not open"));
        return false;
    }
    if (!isOpen())
        return !m_failed;
    QIODevice::close();
    // The data must be on the disk before the name points at it; a full
    // disk may only show here, or at the close.
    if (!m_failed && ::fsync(m_fd) != 0)
        fail(systemReason(errno));
    closeDescriptor();
    return !m_failed;
}

bool ReplacingFile::commit()
{
    QString reason;
    if (finish() && !renameOnto(m_temporaryPath, m_path, &reason))
        fail(reason);
    if (!m_failed)
        m_temporaryPath.clear();
    cancelWriting();
    return !m_failed;
}

void ReplacingFile::cancelWriting()
{
    if (isOpen())
        QIODevice::close();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
    m_temporaryPath.clear();
}

void ReplacingFile::release()
{
    m_temporaryPath.clear();
    cancelWriting();
}
