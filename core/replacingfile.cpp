// SPDX-License-Identifier: MIT
#include "core/replacingfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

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
        *errorString = systemError();
    return false;
}

ReplacingFile::ReplacingFile(const QString &path) : m_path(path) { }

ReplacingFile::~ReplacingFile()
{
    cancelWriting();
}

bool ReplacingFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly)) {
        setErrorString(QStringLiteral("only for writing"));
        return false;
    }
    const QFileInfo target(m_path);
    // Hidden and beside the path, so the rename stays on one file system.
    m_file = std::make_unique<QTemporaryFile>(
        target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    m_file->setAutoRemove(true);
    if (!m_file->open()) {
        setErrorString(m_file->errorString());
        m_file.reset();
        return false;
    }
    m_failed = false;
    if (::fchmod(m_file->handle(), modeFor(m_path)) != 0) {
        setErrorString(systemError());
        m_file.reset();
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

QString ReplacingFile::temporaryPath() const
{
    return m_file ? m_file->fileName() : QString();
}

void ReplacingFile::fail(const QString &reason)
{
    if (!m_failed)
        setErrorString(reason);
    m_failed = true;
}

qint64 ReplacingFile::readData(char *, qint64)
{
    return -1;
}

qint64 ReplacingFile::writeData(const char *data, qint64 size)
{
    if (m_failed || !m_file)
        return -1;
    // A file may take less than it is given; what it refuses fails the whole file.
    for (qint64 done = 0; done < size;) {
        const qint64 written = m_file->write(data + done, size - done);
        if (written <= 0) {
            fail(m_file->errorString().isEmpty() ? QStringLiteral("write failed") : m_file->errorString());
            return -1;
        }
        done += written;
    }
    return size;
}

bool ReplacingFile::finish()
{
    if (!m_file) {
        fail(QStringLiteral("not open"));
        return false;
    }
    if (!isOpen())
        return !m_failed;
    QIODevice::close();
    if (!m_failed && !m_file->flush())
        fail(m_file->errorString());
    // The data must be on the disk before the name points at it.
    if (!m_failed && ::fsync(m_file->handle()) != 0)
        fail(systemError());
    m_file->close();
    return !m_failed;
}

bool ReplacingFile::commit()
{
    QString reason;
    if (finish() && !renameOnto(m_file->fileName(), m_path, &reason))
        fail(reason);
    if (!m_failed)
        m_file->setAutoRemove(false);
    m_file.reset();
    return !m_failed;
}

void ReplacingFile::cancelWriting()
{
    if (isOpen())
        QIODevice::close();
    m_file.reset();
}

void ReplacingFile::release()
{
    if (m_file)
        m_file->setAutoRemove(false);
    cancelWriting();
}
