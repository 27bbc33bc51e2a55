// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class CalendarModel;

// The calendar's period as one VCALENDAR (RFC 5545, UTF-8, CR LF, folded),
// written by libical: an all-day event for each day with a memo or a holiday
// mark that is not a Sunday's, and one for each month memo. The UIDs come
// from the date and the kind of line, so a second export updates the events
// of the first wherever it is imported.
namespace IcsExport {

struct SaveResult
{
    bool ok = true;
    QString errorString;
};

// `stamp` is the DTSTAMP of every event.
QByteArray write(const CalendarModel &model, const QDateTime &stamp);
// Checked to its end; a failure leaves an earlier file as it was.
SaveResult save(const CalendarModel &model, const QString &path, const QDateTime &stamp);

} // namespace IcsExport
