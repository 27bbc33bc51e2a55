// SPDX-License-Identifier: MIT
// The iCalendar modes, loaded only when one of them is asked for: the other
// command-line modes never load the iCalendar library.
#include "app/commandline.h"
#include "app/unreadsettings.h"
#include "core/settingsstore.h"
#include "ical/icalendarmodes.h"
#include "ical/icalendarservice.h"

extern "C" Q_DECL_EXPORT int pikoExportIcs(const ModeContext &context)
{
    SettingsStore settings;
    if (settingsUnread(settings, context.err))
        return 1;
    return runExportIcs(context.arguments, settings, context.programFolder, context.out, context.err);
}

extern "C" Q_DECL_EXPORT int pikoImportIcs(const ModeContext &context)
{
    SettingsStore settings;
    if (settingsUnread(settings, context.err))
        return 1;
    return runImportIcs(context.arguments, settings, context.programFolder, context.out, context.err);
}

// The window's import and export.
extern "C" Q_DECL_EXPORT const IcsService *pikoIcsService()
{
    return &directIcsService();
}
