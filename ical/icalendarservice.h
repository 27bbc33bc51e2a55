// SPDX-License-Identifier: MIT
#pragma once

#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"

class SettingsStore;

// The iCalendar work that needs libical, as the window reaches it: the
// window module opens the iCalendar module (libpiko_ics.so) for it when a
// command asks, as the command line does, and never links libical itself.
struct IcsService
{
    IcsImport::ReadResult (*readFile)(
        const QString &path, const CalendarPeriod &period, const QTimeZone &zone, const IcsImport::Limits &limits);
    IcsExport::SaveResult (*save)(
        const CalendarModel &model, const QString &path, const QDateTime &stamp, const QByteArray &calendarId);
    QByteArray (*calendarId)(SettingsStore &settings);
};

// The functions themselves, in the library that links libical.
const IcsService &directIcsService();
