// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>

// A date on the command line: exactly "yyyy-mm-dd", from 0100-01-01 on (the
// dates a holiday rule can hold). Anything else gives an invalid date.
QDate parseCommandLineDate(const QString &text);
