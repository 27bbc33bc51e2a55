// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// How the export carries a memo's exact text in its own X- properties, and
// the summary it shows other programs, shared by the export and the import.
namespace IcsMemoText {

// The text with '%', '\', control characters and the blanks at either end
// as "%XX": libical trims the ends of a value, reads a backslash as an
// escape and drops control characters, and the memo must come back whole.
QByteArray encoded(const QString &text);
QString decoded(const QByteArray &value);

// The SUMMARY of a day's event: its memo lines joined by " / ", or "休日"
// for a marked day without memos.
QString daySummary(const QString &memo1, const QString &memo2);

// Whether two summaries say the same once what other programs change in
// passing (line breaks, blanks, control characters) is set aside:
// a SUMMARY that differs from the export's own was edited by the user.
bool sameSummary(const QString &a, const QString &b);

} // namespace IcsMemoText
