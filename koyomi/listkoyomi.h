// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class KoyomiCalendar;

// `piko --list-koyomi FROM TO [--full]`: the arguments after "--list-koyomi".
// Prints "yyyy-mm-dd<TAB>旧暦<TAB>六曜<TAB>節気" for every day from FROM to TO,
// with "-" in each field for a day the calendar does not know; --full adds
// "<TAB>雑節<TAB>月相" (empty where the day has none). Returns 0, or 2 for
// bad arguments (dates before 0100-01-01 included) after the usage on `err`.
int runListKoyomi(const QStringList &arguments, const KoyomiCalendar &calendar, QTextStream &out, QTextStream &err);

QString listKoyomiUsage();
