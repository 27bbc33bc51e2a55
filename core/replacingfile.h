// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

// A file written as a new file beside the path it replaces and put there by
// one rename once it is written to its end. Every write is checked to its
// end: a device that takes less than it is given, or refuses, fails the file
// for good, and commit() then leaves the earlier file as it was; errorString()
// names the system's reason (ディスクがいっぱいです。). A symbolic
// link at the path is replaced by the file itself, never written through.
// Writers that only take a device (QPdfWriter, QImageWriter) write into it.
class ReplacingFile : public QIODevice
{
public:
    explicit ReplacingFile(const QString &path);
    ~ReplacingFile() override;

    // Makes the new file beside the path; false with errorString() when it cannot.
    bool open(OpenMode mode = WriteOnly) override;
    bool isSequential() const override { return true; }
    // Writes the new file to the disk and closes it; false when a write failed.
    // The new file stays at temporaryPath() until commit() or cancelWriting().
    bool finish();
    // finish(), then renames the new file onto the path; false when a write
    // failed or the rename did (the new file is then removed).
    bool commit();
    // Removes the new file; the path keeps what it held.
    void cancelWriting();
    // Lets go of the new file without removing it, once it was renamed
    // into place by the caller.
    void release();

    QString path() const { return m_path; }
    // The new file while it is written, empty when there is none.
    QString temporaryPath() const;
    bool writeFailed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(const QString &reason);
    void closeDescriptor();

    QString m_path;
    QString m_temporaryPath;
    int m_fd = -1;
    bool m_failed = false;
};

// The same rename as commit() for a file already written: a link at `to` is
// replaced itself. False with the reason in errorString.
bool renameOnto(const QString &from, const QString &to, QString *errorString = nullptr);
