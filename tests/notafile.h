// SPDX-License-Identifier: MIT
#pragma once

// Things a user's file may be replaced by that must never make the program
// wait or read for good: put one in a file's place, and tell afterwards that
// it is still there, untouched.
#include "core/regularfile.h"

#include <QFile>
#include <QString>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

enum class NotAFile { Fifo, DeviceLink, Folder, Socket, Huge };
Q_DECLARE_METATYPE(NotAFile)

// One row per kind, as the first column "notAFile" of a table.
inline void addNotAFileRows(const char *prefix = "")
{
    QTest::addColumn<NotAFile>("notAFile");
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "FIFO")) << NotAFile::Fifo;
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "link to /dev/zero")) << NotAFile::DeviceLink;
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "folder")) << NotAFile::Folder;
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "socket")) << NotAFile::Socket;
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "sparse file beyond 64 MB")) << NotAFile::Huge;
}

inline bool putNotAFile(const QString &path, NotAFile kind)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case NotAFile::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case NotAFile::DeviceLink:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case NotAFile::Folder:
        return ::mkdir(name.constData(), 0700) == 0;
    case NotAFile::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (fd < 0 || name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    case NotAFile::Huge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(RegularFileSizeLimit + 1);
    }
    }
    return false;
}

// Whether what putNotAFile made is still there as it was made.
inline bool notAFileIsUntouched(const QString &path, NotAFile kind)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    switch (kind) {
    case NotAFile::Fifo:
        return S_ISFIFO(info.st_mode);
    case NotAFile::DeviceLink:
        return S_ISLNK(info.st_mode) && QFile::symLinkTarget(path) == QStringLiteral("/dev/zero");
    case NotAFile::Folder:
        return S_ISDIR(info.st_mode);
    case NotAFile::Socket:
        return S_ISSOCK(info.st_mode);
    case NotAFile::Huge:
        return S_ISREG(info.st_mode) && info.st_size == RegularFileSizeLimit + 1;
    }
    return false;
}
