// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class CalendarModel;
class SettingsStore;

// The calendar's period as one VCALENDAR (RFC 5545, UTF-8, CR LF, folded),
// written by libical: an all-day event for each day with a memo or a holiday
// mark that is not a Sunday's, and one for each month memo. The memos' exact
// text rides in X-PIKO- properties of each event, and the marks of days
// without an event (Sundays) in the calendar's own X-PIKO-MARKED, which other
// programs ignore: an import into an empty calendar gives PIKO.CSV back as
// it was. The UIDs come from the date, the kind of line and the calendar's
// own identifier, so a second export updates the events of the first
// wherever it is imported, and another calendar's export does not.
namespace IcsExport {

struct SaveResult
{
    bool ok = true;
    QString errorString;
};

// The calendar's identifier in the UIDs, made and stored at the first call.
QByteArray calendarId(SettingsStore &settings);

// `stamp` is the DTSTAMP of every event.
QByteArray write(const CalendarModel &model, const QDateTime &stamp, const QByteArray &calendarId);
// By the rule of OutputFile ("-" is standard output, a device or FIFO is
// written into, a link replaced, a read-only file refused); checked to its
// end, and a failure leaves an earlier file as it was.
SaveResult save(const CalendarModel &model, const QString &path, const QDateTime &stamp, const QByteArray &calendarId);

} // namespace IcsExport
