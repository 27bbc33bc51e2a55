// SPDX-License-Identifier: MIT
#pragma once

#include "tests/fiforeader.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <memory>
#include <sys/stat.h>

// What every output of the program is tried on: a FIFO with a reader, the
// two character devices an ordinary user may write, a read-only file, a link
// to one, and a folder. The table's rows, then a fixture that makes the
// target and tells afterwards what it got and whether it is still what it was.
namespace OutputTargets {

inline void addRows()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<int>("exitCode");
    // The reason in the message, empty when the output is written.
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO with a reader") << "fifo" << 0 << "";
    QTest::newRow("/dev/null") << "/dev/null" << 0 << "";
    // Every write there fails as on a full disk.
    QTest::newRow("/dev/full") << "/dev/full" << 1 << "ディスクがいっぱいです。";
    QTest::newRow("a read-only file") << "read-only" << 1 << "書き込みが禁止されています。";
    // The link is replaced; what it points to is never written through.
    QTest::newRow("a link to a read-only file") << "link" << 0 << "";
    QTest::newRow("a folder") << "folder" << 1 << "フォルダーです。";
}

class Target
{
public:
    static inline const QByteArray usersOwn = "the user's own";

    Target(const QString &folder, const QString &made) : m_made(made)
    {
        m_path = made.startsWith(QLatin1Char('/')) ? made : QDir(folder).filePath(QStringLiteral("target"));
        m_other = QDir(folder).filePath(QStringLiteral("other"));
        if (made == QLatin1String("fifo")) {
            m_ok = FifoReader::make(m_path);
            m_reader = std::make_unique<FifoReader>(m_path);
            m_ok = m_ok && m_reader->isOpen();
        } else if (made == QLatin1String("read-only") || made == QLatin1String("link")) {
            const QString file = made == QLatin1String("link") ? m_other : m_path;
            m_ok = write(file) && QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)
                && (made != QLatin1String("link") || QFile::link(m_other, m_path));
        } else if (made == QLatin1String("folder")) {
            m_ok = QDir().mkdir(m_path);
        } else {
            m_ok = kindOf(m_path) == S_IFCHR;
        }
    }

    bool made() const { return m_ok; }
    QString path() const { return m_path; }

    // What the output wrote there: what the FIFO's reader got, or the file
    // that replaced the link.
    QByteArray received()
    {
        if (m_reader)
            return m_reader->finish();
        QFile file(m_path);
        return kindOf(m_path) == S_IFREG && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The FIFO and the devices are still themselves, the read-only file and
    // the file the link pointed to hold what they held, and a link is a link
    // still only if the output was refused.
    bool stillAsItWas(bool written) const
    {
        if (m_made == QLatin1String("fifo"))
            return kindOf(m_path) == S_IFIFO;
        if (m_made == QLatin1String("read-only"))
            return contents(m_path) == usersOwn;
        if (m_made == QLatin1String("link"))
            return contents(m_other) == usersOwn && (kindOf(m_path) == S_IFLNK) != written;
        if (m_made == QLatin1String("folder"))
            return kindOf(m_path) == S_IFDIR;
        return kindOf(m_path) == S_IFCHR;
    }

private:
    static mode_t kindOf(const QString &path)
    {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool write(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(usersOwn) == usersOwn.size();
    }

    QString m_made;
    QString m_path;
    QString m_other;
    std::unique_ptr<FifoReader> m_reader;
    bool m_ok = false;
};

} // namespace OutputTargets
