// SPDX-License-Identifier: MIT
#pragma once

#include "core/cp932.h"

#include <QByteArray>
#include <QString>

class CalendarModel;
class QIODevice;

// PIKO.CSV: CP932 text, CR LF, five comma-separated fields per record.
// Quotes inside a quoted text are doubled and line breaks stand inside the
// quotes, so every memo reads back as written; characters CP932 cannot hold,
// CR and NUL are kept as "&#xHEX;" references. A file saved as UTF-8 or as
// UTF-16 with its byte-order mark by an editor is read as such; it is written
// back as CP932.

struct DayDataReadResult
{
    // Missing: no file, an empty calendar. Unreadable: a file is there but
    // cannot be read (permission, a folder, FIFO or device in its place, a
    // size beyond any calendar's), so a rewrite would destroy it.
    enum class File { Read, Missing, Unreadable };
    File file = File::Missing;
    QString errorString; // why an unreadable file cannot be read
    int recordsRead = 0;
    // Records that cannot be read (a damaged or hand-edited line): a rewrite drops them.
    int recordsSkipped = 0;
    // Records with content for a day or month outside the period: a rewrite drops them too.
    int recordsOutside = 0;
    bool rewriteLosesRecords() const { return recordsSkipped > 0 || recordsOutside > 0; }
};

struct DayDataWriteResult
{
    bool ok = true;
    QString errorString;
};

// Clears the day cells and fills cells and month records from the file; a
// missing or unreadable file leaves them cleared. Never waits for a FIFO and
// never reads more than a regular file of at most 64 MB.
DayDataReadResult loadDayData(CalendarModel &model, const QString &path);
DayDataReadResult readDayData(CalendarModel &model, const QByteArray &contents);

// Writes twelve month records and the period's non-blank days; the previous
// file is replaced only once the new one is complete.
// A failed write leaves the old file whole and names the reason.
DayDataWriteResult saveDayData(const CalendarModel &model, const QString &path);
// The file's contents onto a device, every write checked to its end.
DayDataWriteResult writeDayDataTo(const CalendarModel &model, QIODevice &device);
QByteArray writeDayData(const CalendarModel &model);

namespace DayDataText {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes, Cp932::Encoding encoding = Cp932::Encoding::Cp932);
} // namespace DayDataText
