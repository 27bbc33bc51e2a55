// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QStringView>

#include <optional>

namespace RuleDate {

// The earliest and latest dates a rule can name; a rule without bounds spans both.
QDate earliest();
QDate latest();

// "yyyy/M/d" or "yyyy/MM/dd" (a three-digit year too); nullopt for any other text
// and for dates that do not exist.
std::optional<QDate> parse(QStringView text);

// Year, month and day with roll-over: month 13 is January of the next year, a day
// past the month's end continues into the next month, day 0 is the day before the 1st.
QDate build(qint64 year, qint64 month, qint64 day);

// The number that the text's leading digits form, after leading blanks; 0 without digits.
// Saturates instead of overflowing.
qint64 leadingNumber(QStringView text);

} // namespace RuleDate
