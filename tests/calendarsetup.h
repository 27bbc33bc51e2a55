// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendardocument.h"
#include "core/calendarmodel.h"
#include "core/recoverycopy.h"

#include <functional>

// The calendar of an open document as if PIKO.CSV had held it: changed in
// place, with no step to undo. For a test's starting state only.
inline void setUpCalendar(CalendarDocument &document, const std::function<void(CalendarModel &)> &change)
{
    document.apply({ QStringLiteral("準備"), change });
    document.history().clear();
    // The copy takes it now, so that it counts no write of the test's own.
    if (RecoveryCopy *copy = document.recoveryCopy(); copy && copy->writePending())
        copy->writeNow();
}
