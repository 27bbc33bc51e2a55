// SPDX-License-Identifier: MIT
#pragma once

#include "ical/icalendarimport.h"

#include <QByteArray>
#include <QList>

#include <utility>

namespace IcsImport {

// Where each VEVENT begins and ends in the file, by its BEGIN and END lines,
// so that runs of whole events can go to libical on several threads.
// Lines are read as libical reads them, folded parts joined, so that a
// folded BEGIN counts too. Also finds the longest content line (libical
// takes time that grows with the square of a line's length) and the
// deepest nesting of components (libical frees its tree recursively, so a
// deep one ends the program).
struct Scan
{
    QList<std::pair<qsizetype, qsizetype>> events;
    // False when an event does not end.
    bool allEnded = true;
    qsizetype longestLine = 0;
    bool tooDeep = false;
};

Scan findEvents(const QByteArray &contents, const Limits &limits);

// A file cut off after a whole calendar of several still parses: its last line tells.
bool endsWithCalendarEnd(const QByteArray &contents);

} // namespace IcsImport
