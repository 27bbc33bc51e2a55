// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

class ReplacingFile;

// The one rule for where an output of the program goes (a PDF, an iCalendar
// file, each page of a PNG export), by what its name names now:
// - "-" is standard output;
// - a symbolic link (as the last part of the name) is replaced by the new
//   file, never written through: what it points to stays as it was; one
//   into /proc (/dev/stdout, /dev/stderr) is refused;
// - nothing, or a regular file, gets the new file once that is written whole;
//   a read-only file (its owner may not write it, or this user may not) is
//   refused and kept;
// - a character device or a FIFO is written straight into, as
//   "cat > TARGET" would, and never replaced;
// - a folder, a block device or a socket is refused.
namespace OutputTarget {

enum class Kind { StandardOutput, NewFile, Stream, Refused };

struct Verdict
{
    Kind kind = Kind::Refused;
    QString reason; // for Refused: why, without the name
};

inline const QString standardOutputName = QStringLiteral("-");

Verdict of(const QString &target);

} // namespace OutputTarget

// An output written by that rule. What is written is kept (in the new file
// beside the target, or in memory for standard output, a device or a FIFO)
// until commit() puts it out whole, so a cancelled job writes nothing. Every
// write is checked to its end; a failure names the system's reason.
class OutputFile : public QIODevice
{
public:
    explicit OutputFile(const QString &target);
    ~OutputFile() override;

    // False with errorString() for a refused target or one that cannot be
    // opened. Opening a FIFO waits for its reader, as a shell does.
    bool open(OpenMode mode = WriteOnly) override;
    bool isSequential() const override { return true; }
    // Puts the whole output in place; false with errorString() when a write,
    // the flush or the rename failed (a replaced file then stays as it was).
    bool commit();
    // Writes nothing more; a replaced file stays as it was.
    void cancelWriting();

    QString target() const { return m_target; }
    // The target as messages name it: the path, or 標準出力 for "-".
    QString displayName() const;
    // "PATH に書き込めません。" (or "標準出力に書き込めません。") and errorString().
    QString failureMessage() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writeStream();

    QString m_target;
    OutputTarget::Kind m_kind = OutputTarget::Kind::Refused;
    std::unique_ptr<ReplacingFile> m_file;
    QByteArray m_held;
    int m_stream = -1;
};
