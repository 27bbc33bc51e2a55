// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QTimeZone>

class SettingsStore;

// The command-line modes of the iCalendar file, on the calendar of the
// stored settings and the data folder's PIKO.CSV. Both need a
// QCoreApplication. Each returns 0 when done, 1 when the work could not be
// done (nothing is then changed), 2 for bad arguments.

// `piko --export-ics FILE`: the period as an iCalendar file.
// The calendar's identifier for the UIDs is made and stored in `settings` at the first export.
int runExportIcs(const QStringList &arguments, SettingsStore &settings, const QString &programFolder, QTextStream &out,
    QTextStream &err);
QString exportIcsUsage();

// `piko --import-ics FILE [--memo-line 1|2] [--existing keep|replace|append] [--holiday]`:
// the events of FILE into PIKO.CSV, with the import window's defaults. Takes
// the program's locks, so it refuses while the program runs. Local dates are
// counted in `zone`. Refuses, changing nothing, while PIKO.CSV cannot be read
// or a recovery copy of the window waits to be answered.
int runImportIcs(const QStringList &arguments, SettingsStore &settings, const QString &programFolder, QTextStream &out,
    QTextStream &err, const QTimeZone &zone = QTimeZone::systemTimeZone());
QString importIcsUsage();
