// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Far above any real file of the program's (a full PIKO.CSV is about 30 KB),
// far below what a device in a file's place could make it hold in memory.
inline constexpr qint64 RegularFileSizeLimit = 64 * 1024 * 1024;

enum class RegularFileFault {
    None,
    Missing, // nothing by that name: for most files an empty start, no error
    NotRegular, // a FIFO, device, socket or folder in the file's place
    TooLarge,
    Unreadable, // permission, I/O error
};

struct RegularFileCheck
{
    RegularFileFault fault = RegularFileFault::Missing;
    QString reason; // why, without the file's name
    QString message; // the file's name and why, for a message box or stderr
    bool ok() const { return fault == RegularFileFault::None; }
};

struct RegularFileOpen : RegularFileCheck
{
    int fd = -1; // the caller's to close when ok()
    qint64 size = 0;
};

struct RegularFileRead : RegularFileCheck
{
    QByteArray bytes;
};

// Opens a file for reading without ever waiting: the open does not block
// (a FIFO without a writer, a serial line), and anything but a regular file of
// at most sizeLimit bytes is refused. The descriptor is blocking again.
RegularFileOpen openRegularFile(const QString &path, qint64 sizeLimit = RegularFileSizeLimit);

// The whole of a regular file, opened as above. Memory stays within sizeLimit
// even when the file grows while it is read (or claims a size of 0, as files
// under /proc do): more than sizeLimit bytes refuse it.
RegularFileRead readRegularFile(const QString &path, qint64 sizeLimit = RegularFileSizeLimit);

// The same check without reading, for a file that another reader opens
// (QSettings).
RegularFileCheck checkRegularFile(const QString &path, qint64 sizeLimit = RegularFileSizeLimit);
