// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsstore.h"

#include <QTextStream>

// A command-line mode does not run on first-run values in place of settings it
// could not read: its output would not be the user's calendar. True when it
// must stop; the reason is on err.
inline bool settingsUnread(const SettingsStore &settings, QTextStream &err)
{
    if (settings.readError().isEmpty())
        return false;
    err << QStringLiteral("piko: ") << settings.readError() << Qt::endl;
    return true;
}
