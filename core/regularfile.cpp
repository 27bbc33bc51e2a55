// SPDX-License-Identifier: MIT
#include "core/regularfile.h"

#include "core/systemreason.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString notRegularReason(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("名前付きパイプで、通常のファイルではありません。");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("デバイスで、通常のファイルではありません。");
    if (S_ISSOCK(mode))
        return QStringLiteral("ソケットで、通常のファイルではありません。");
    if (S_ISDIR(mode))
        return QStringLiteral("フォルダで、通常のファイルではありません。");
    return QStringLiteral("通常のファイルではありません。");
}

QString tooLargeReason(qint64 size, qint64 sizeLimit)
{
    if (size > sizeLimit)
        return QStringLiteral("%1 バイトあり、上限の %2 バイトを超えています。").arg(size).arg(sizeLimit);
    return QStringLiteral("上限の %1 バイトを超えています。").arg(sizeLimit);
}

template<typename Result> Result refused(const QString &path, RegularFileFault fault, const QString &reason)
{
    Result result;
    result.fault = fault;
    result.reason = reason;
    result.message = QStringLiteral("%1 を読めません。%2").arg(QDir::toNativeSeparators(path), reason);
    return result;
}

template<typename Result> Result refusedBy(const QString &path, int error)
{
    // A folder in the path that is a file: nothing can be there by that name either.
    // Its own words, not strerror's: the usual case, and strerror's first call
    // loads the message catalogue.
    if (error == ENOENT || error == ENOTDIR)
        return refused<Result>(path, RegularFileFault::Missing, QStringLiteral("ファイルがありません。"));
    // The write's words would say "書き込む" for a file that is only read.
    if (error == EACCES || error == EPERM)
        return refused<Result>(path, RegularFileFault::Unreadable, QStringLiteral("読み取る権限がありません。"));
    return refused<Result>(path, RegularFileFault::Unreadable, systemReason(error));
}
} // namespace

RegularFileOpen openRegularFile(const QString &path, qint64 sizeLimit)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO without a writer would wait for one for good.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int openError = errno;
        // A socket cannot be opened at all (ENXIO): say what it is.
        struct stat looked = {};
        if (openError != ENOENT && ::stat(name.constData(), &looked) == 0 && !S_ISREG(looked.st_mode))
            return refused<RegularFileOpen>(path, RegularFileFault::NotRegular, notRegularReason(looked.st_mode));
        return refusedBy<RegularFileOpen>(path, openError);
    }
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0) {
        const int statError = errno;
        ::close(fd);
        return refusedBy<RegularFileOpen>(path, statError);
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refused<RegularFileOpen>(path, RegularFileFault::NotRegular, notRegularReason(opened.st_mode));
    }
    if (opened.st_size > sizeLimit) {
        ::close(fd);
        return refused<RegularFileOpen>(path, RegularFileFault::TooLarge, tooLargeReason(opened.st_size, sizeLimit));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int fcntlError = errno;
        ::close(fd);
        return refusedBy<RegularFileOpen>(path, fcntlError);
    }
    RegularFileOpen result;
    result.fault = RegularFileFault::None;
    result.fd = fd;
    result.size = opened.st_size;
    return result;
}

RegularFileRead readRegularFile(const QString &path, qint64 sizeLimit)
{
    const RegularFileOpen file = openRegularFile(path, sizeLimit);
    if (!file.ok()) {
        RegularFileRead result;
        static_cast<RegularFileCheck &>(result) = file;
        return result;
    }
    // Read into exactly the size the file gives, then on in small steps while it
    // has more (it grew, or it said 0 as files under /proc do), up to one byte
    // beyond the limit, which tells a file that grew past it from one that
    // ends at it.
    const qint64 most = sizeLimit + 1;
    QByteArray bytes(file.size, Qt::Uninitialized);
    qint64 total = 0;
    char more[64 * 1024];
    while (total < most) {
        const bool within = total < bytes.size();
        char *into = within ? bytes.data() + total : more;
        const qint64 room = within ? bytes.size() - total : std::min<qint64>(sizeof more, most - total);
        const ssize_t got = ::read(file.fd, into, static_cast<size_t>(room));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int readError = errno;
            ::close(file.fd);
            return refusedBy<RegularFileRead>(path, readError);
        }
        if (got == 0)
            break;
        if (!within)
            bytes.append(more, got);
        total += got;
    }
    ::close(file.fd);
    if (total > sizeLimit)
        return refused<RegularFileRead>(path, RegularFileFault::TooLarge, tooLargeReason(-1, sizeLimit));
    // A file that shrank while it was read.
    bytes.truncate(total);
    RegularFileRead result;
    result.fault = RegularFileFault::None;
    result.bytes = std::move(bytes);
    return result;
}

RegularFileCheck checkRegularFile(const QString &path, qint64 sizeLimit)
{
    const RegularFileOpen file = openRegularFile(path, sizeLimit);
    if (file.ok())
        ::close(file.fd);
    return file;
}
