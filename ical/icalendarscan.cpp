// SPDX-License-Identifier: MIT
#include "ical/icalendarscan.h"

namespace IcsImport {

Scan findEvents(const QByteArray &contents, const Limits &limits)
{
    Scan scan;
    const auto is = [](const QByteArray &head, const char *word) {
        const uint length = qstrlen(word);
        return head.size() >= qsizetype(length) && qstrnicmp(head.constData(), word, length) == 0;
    };
    const qsizetype size = contents.size();
    const char *text = contents.constData();
    qsizetype open = -1;
    int depth = 0;
    for (qsizetype position = 0; position < size;) {
        const qsizetype lineStart = position;
        // The first bytes of the line, its folds undone: enough to tell BEGIN and END.
        QByteArray head;
        do {
            qsizetype lineEnd = contents.indexOf('\n', position);
            lineEnd = lineEnd < 0 ? size : lineEnd + 1;
            qsizetype from = position == lineStart ? position : position + 1;
            qsizetype to = lineEnd;
            while (to > from && (text[to - 1] == '\n' || text[to - 1] == '\r'))
                --to;
            if (head.size() < 16)
                head.append(text + from, std::min<qsizetype>(to - from, 16 - head.size()));
            position = lineEnd;
        } while (position < size && (text[position] == ' ' || text[position] == '\t'));
        scan.longestLine = std::max(scan.longestLine, position - lineStart);
        if (is(head, "BEGIN:")) {
            if (++depth > limits.maximumNesting) {
                scan.tooDeep = true;
                return scan;
            }
            if (open < 0 && is(head, "BEGIN:VEVENT"))
                open = lineStart;
        } else if (is(head, "END:")) {
            depth = std::max(0, depth - 1);
            if (open >= 0 && is(head, "END:VEVENT")) {
                scan.events.append({ open, position });
                open = -1;
                // Counting stops here: the file is refused anyway.
                if (scan.events.size() > limits.maximumEvents)
                    return scan;
            }
        }
    }
    scan.allEnded = open < 0;
    return scan;
}

bool endsWithCalendarEnd(const QByteArray &contents)
{
    const QByteArray text = contents.trimmed();
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    return qstricmp(text.mid(lineStart).trimmed().constData(), "END:VCALENDAR") == 0;
}

} // namespace IcsImport
