// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class SettingsStore;

// The folder of the program file (where Holiday.ini and the help lie).
QString programFolder();

// The folder of PIKO.CSV: System/Path when set (a relative one taken from the
// program's folder), else the program's folder, or
// the per-user data folder when the program's folder cannot be written to.
// Never ends with a separator.
QString resolveDataFolder(const SettingsStore &settings, const QString &programFolder);

// Whether PIKO.CSV can be saved in dataFolder: a folder that may be written,
// where a PIKO.CSV already there may be replaced.
bool canSaveDayDataIn(const QString &dataFolder);

// dataFolder joined with the file name.
QString dayDataPath(const QString &dataFolder);
