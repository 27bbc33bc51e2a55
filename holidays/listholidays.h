// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// `piko --list-holidays FROM TO [--rules FILE]`: the arguments after
// "--list-holidays". Prints "yyyy-mm-dd<TAB>name" for every holiday from FROM
// to TO; the rule file's messages go to `err`, one line each.
// Returns 0, 1 when the rule file does not exist or cannot be read, 2 for bad
// arguments (dates before 0100-01-01 included). Output lines and messages keep
// the order in which they arise, also when both streams end in one place.
int runListHolidays(const QStringList &arguments, const QString &defaultRulesFile, QTextStream &out, QTextStream &err);

QString listHolidaysUsage();
