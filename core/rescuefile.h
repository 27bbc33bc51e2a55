// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class CalendarModel;

// Where the day data goes when PIKO.CSV cannot be saved and nobody can be
// asked (a termination signal, the end of the session): a file of the same
// form in the per-user data folder, named PIKO-rescue-yyyyMMdd-HHmmss.CSV.

struct RescueResult
{
    bool ok = false;
    QString path;
    QString errorString;
};

// The per-user data folder.
QString rescueFolder();

// A name for a new rescue file in folder, stamped yyyyMMdd-HHmmss.
QString newRescueFilePath(const QString &folder, const QString &stamp);

// Writes the file into folder, or into the temporary folder when that fails.
RescueResult writeRescueFile(const CalendarModel &model, const QString &folder, const QDateTime &when);

// The rescue files in folder, oldest first.
QStringList rescueFiles(const QString &folder);
