// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A real, tiny file system (tmpfs) for tests of what a full disk does. Mounting
// needs root; where it cannot be mounted, whyNot() says why and tests skip.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 bytes = 64 * 1024)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (!m_dir.isValid()) {
            m_whyNot = QStringLiteral("no temporary folder");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_whyNot = QStringLiteral("cannot mount a small tmpfs here (%1); run as root to test a full disk")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    qint64 bytesFree() const
    {
        struct statvfs info = {};
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

    // Fills the file system until no more than bytesLeft stay free.
    bool fillLeaving(qint64 bytesLeft)
    {
        const QByteArray filler = QFile::encodeName(filePath(QStringLiteral("filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        while (bytesFree() > bytesLeft) {
            const qint64 chunk = std::min<qint64>(page.size(), bytesFree() - bytesLeft);
            if (::write(fd, page.constData(), size_t(chunk)) <= 0)
                break;
        }
        ::close(fd);
        return bytesFree() <= bytesLeft;
    }

    void freeAll() { QFile::remove(filePath(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    QString m_whyNot;
    bool m_mounted = false;
};
