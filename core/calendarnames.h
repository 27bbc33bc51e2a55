// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// Weekday names from Sunday to Saturday, as the month view's header and the
// printed grid show them: "日" ... "土" or "Sun" ... "Sat".
QStringList weekdayNames(bool japanese);
