// SPDX-License-Identifier: MIT
#include "ical/icalendarservice.h"

const IcsService &directIcsService()
{
    static const IcsService service { IcsImport::readCalendarFile, IcsExport::save, IcsExport::calendarId };
    return service;
}
