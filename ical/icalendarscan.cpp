// SPDX-License-Identifier: MIT
#include "ical/icalendarscan.h"

#include "core/cp932.h"

#include <algorithm>

namespace IcsImport {

namespace {
// One content line: its physical lines, the folded ones after the first.
struct Line
{
    // Byte offsets into the reader's text, with `end` exclusive, so a Line is valid only with the
    // reader that made it or one on the same text.
    qsizetype begin = 0;
    qsizetype end = 0; // after its last line break
    int physicalLines = 0;
};

// Walks a byte range by content lines without copying it. It keeps a bare pointer, so the text
// must outlive the reader and stay unchanged. next() moves on; content() only looks at a line
// already found.
class LineReader
{
public:
    LineReader(const QByteArray &text, qsizetype begin, qsizetype end)
        : m_text(text.constData()), m_position(begin), m_end(end)
    {
    }

    bool atEnd() const { return m_position >= m_end; }

    // Takes physical lines for as long as the following one starts with a blank or tab.
    // "SUMMARY:ab\r\n c\r\nUID:1\r\n" gives first a Line from 0 to 16 with 2 physical lines. Call
    // it only while atEnd() is false.
    Line next()
    {
        Line line { m_position, m_position, 0 };
        do {
            const void *found = memchr(m_text + m_position, '\n', size_t(m_end - m_position));
            // Without a line break the line runs to the end of the range, so the loop always moves
            // forward and ends.
            m_position = found ? static_cast<const char *>(found) - m_text + 1 : m_end;
            ++line.physicalLines;
        } while (m_position < m_end && (m_text[m_position] == ' ' || m_text[m_position] == '\t'));
        line.end = m_position;
        return line;
    }

    // The line's content, folds undone, without line breaks and NUL bytes;
    // at most `limit` bytes of it. `length` gets the whole content's length.
    // `unfolded` keeps its room from line to line.
    void content(const Line &line, qsizetype limit, QByteArray &unfolded, qsizetype *length = nullptr) const
    {
        // resize(0) empties the array but keeps its memory, which spares an allocation for each
        // line.
        unfolded.resize(0);
        qsizetype total = 0;
        for (qsizetype from = line.begin; from < line.end;) {
            const void *found = memchr(m_text + from, '\n', size_t(line.end - from));
            const qsizetype next = found ? static_cast<const char *>(found) - m_text + 1 : line.end;
            qsizetype to = next;
            while (to > from && (m_text[to - 1] == '\n' || m_text[to - 1] == '\r'))
                --to;
            // A continuation line starts with one fold character, which is not content; further
            // blanks after it are.
            const qsizetype start = from == line.begin ? from : from + 1;
            for (qsizetype i = start; i < to; ++i) {
                if (m_text[i] == '\0')
                    continue;
                // Past the limit the bytes are still counted but no longer stored: with a limit of
                // 24, a line of 5000 bytes costs 24 bytes and still reports 5000.
                if (unfolded.size() < limit)
                    unfolded += m_text[i];
                ++total;
            }
            from = next;
        }
        if (length != nullptr)
            *length = total;
    }

    QByteArray content(const Line &line) const
    {
        QByteArray unfolded;
        // Unfolding only removes bytes, so the raw size of the line is a limit that cuts nothing.
        content(line, line.end - line.begin, unfolded);
        return unfolded;
    }

private:
    const char *m_text;
    qsizetype m_position;
    qsizetype m_end;
};

// Compares without regard to ASCII case. The heads are cut at 24 bytes, so a longer word could
// never match.
bool startsWith(const QByteArray &head, const char *word)
{
    const uint length = qstrlen(word);
    return head.size() >= qsizetype(length) && qstrnicmp(head.constData(), word, length) == 0;
}

// The property's name: up to its parameters or value.
QByteArray nameOf(const QByteArray &head)
{
    // With neither ';' nor ':' the whole head is the name. A name longer than the head comes back
    // cut and then matches none of the kept ones, the longest of which has 17 bytes.
    qsizetype end = 0;
    while (end < head.size() && head[end] != ';' && head[end] != ':')
        ++end;
    return head.left(end).toUpper();
}

// What follows the first colon outside quoted parameter values.
QByteArray valueOf(const QByteArray &content)
{
    // For DTSTART;TZID="A:B":20250101 the colon inside the quotes is passed over and the result is
    // 20250101. A line without such a colon gives the same empty result as an empty value.
    bool quoted = false;
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i] == '"')
            quoted = !quoted;
        else if (content[i] == ':' && !quoted)
            return content.mid(i + 1);
    }
    return {};
}

int lineOfOffset(const QByteArray &bytes, qsizetype offset)
{
    return int(std::count(bytes.cbegin(), bytes.cbegin() + offset, '\n')) + 1;
}

// CP932 by chunks that end after a line break (never a byte inside a
// character there), so that a large file is never held as UTF-16 whole.
std::optional<QByteArray> cp932ToUtf8(const QByteArray &bytes)
{
    QByteArray utf8;
    // A two-byte character usually becomes three bytes in UTF-8, hence half as much again; the
    // array can still grow beyond it.
    utf8.reserve(bytes.size() + bytes.size() / 2);
    constexpr qsizetype chunk = 1 << 20;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype to = std::min(bytes.size(), from + chunk);
        if (to < bytes.size()) {
            const qsizetype lineEnd = bytes.lastIndexOf('\n', to - 1);
            // A hit before `from` belongs to the previous chunk: this one then has no line break,
            // and all the rest is taken at once so that no character is cut.
            to = lineEnd >= from ? lineEnd + 1 : bytes.size();
        }
        const QString text = Cp932::decode(QByteArrayView(bytes).sliced(from, to - from));
        // One replacement character fails the whole text, since keeping it would put damaged words
        // into the calendar.
        if (text.contains(QChar::ReplacementCharacter))
            return std::nullopt;
        utf8 += text.toUtf8();
        from = to;
    }
    return utf8;
}

// First keeps one line per name, Rule and Category a limited number of lines, and Dates a limited
// number of dates over all its lines.
enum class Kept { No, First, Rule, Dates, Category };

// The properties the import reads, and how many of each it keeps.
Kept keptAs(const QByteArray &name)
{
    // The names are upper case and compared exactly, so the argument has to come from nameOf.
    static const QList<QByteArray> first { "DTSTART", "DTEND", "DURATION", "RECURRENCE-ID", "SUMMARY", "UID", "STATUS",
        "X-PIKO-KIND", "X-PIKO-MEMO1", "X-PIKO-MEMO2", "X-PIKO-MONTH-MEMO", "X-PIKO-TEXT1", "X-PIKO-TEXT2",
        "X-PIKO-MONTH-TEXT" };
    if (name == "RRULE")
        return Kept::Rule;
    if (name == "RDATE" || name == "EXDATE")
        return Kept::Dates;
    if (name == "CATEGORIES")
        return Kept::Category;
    return first.contains(name) ? Kept::First : Kept::No;
}

std::optional<KeyProperty> keyOf(const QByteArray &name)
{
    // The index becomes the enumerator, so keyPropertyNames must stay in the order of KeyProperty.
    for (size_t k = 0; k < keyPropertyNames.size(); ++k) {
        if (name == keyPropertyNames[k])
            return KeyProperty(k);
    }
    return std::nullopt;
}
} // namespace

// UTF-8 is tried first and CP932 only when that fails. If both fail, badLine is set and the bytes
// go back unchanged, byte order mark included.
Utf8Text utf8TextOf(const QByteArray &contents)
{
    Utf8Text text;
    text.bytes = contents.startsWith("\xEF\xBB\xBF") ? contents.sliced(3) : contents;
    const qsizetype bad = Cp932::firstInvalidUtf8(text.bytes);
    if (bad < 0)
        return text;
    if (std::optional<QByteArray> converted = cp932ToUtf8(text.bytes)) {
        text.bytes = std::move(*converted);
        text.fromCp932 = true;
        return text;
    }
    // The offset counts from after the byte order mark, so the line is worked out before `bytes`
    // is set back to the full contents.
    text.badLine = lineOfOffset(text.bytes, bad);
    text.bytes = contents;
    return text;
}

// One pass that notes where the events are, without parsing them, and collects the time zones and
// the calendar's own X-PIKO lines. On too much nesting or too many events it returns early, before
// `zones` and `ended` are filled in.
Scan scanCalendar(const QByteArray &text, const Limits &limits)
{
    Scan scan;
    LineReader reader(text, 0, text.size());
    int lineNumber = 1;
    int depth = 0;
    std::optional<ScannedEvent> open;
    qsizetype zoneBegin = -1;
    int zones = 0;
    // The zones are wrapped as a calendar of their own; its END is added after the loop.
    QByteArray zoneText = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    QByteArray head;
    while (!reader.atEnd()) {
        const Line line = reader.next();
        qsizetype length = 0;
        // Only the first 24 bytes are needed to tell the line's kind, while `length` still
        // measures all of it for longestLine.
        reader.content(line, 24, head, &length);
        scan.longestLine = std::max(scan.longestLine, length);
        if (startsWith(head, "BEGIN:")) {
            if (++depth > limits.maximumNesting) {
                scan.tooDeep = true;
                return scan;
            }
            if (depth == 1 && startsWith(head, "BEGIN:VCALENDAR"))
                scan.isCalendar = true;
            // The depth is not tested here, and while an event is open a further BEGIN:VEVENT
            // opens no second one.
            if (!open && startsWith(head, "BEGIN:VEVENT"))
                open = ScannedEvent { line.begin, 0, lineNumber };
            else if (!open && depth == 2 && startsWith(head, "BEGIN:VTIMEZONE"))
                zoneBegin = line.begin;
        } else if (startsWith(head, "END:")) {
            if (open && startsWith(head, "END:VEVENT")) {
                // The event's range includes its END line, which filterEvent relies on to stop.
                open->end = line.end;
                scan.events << *open;
                open.reset();
                // Counting stops here: the file is refused anyway.
                if (scan.events.size() > limits.maximumEvents)
                    return scan;
            } else if (zoneBegin >= 0 && depth == 2 && startsWith(head, "END:VTIMEZONE")) {
                const qsizetype size = line.end - zoneBegin;
                // A zone beyond either limit is left out whole, as half a zone could not be
                // parsed.
                if (zones < limits.maximumZones && zoneText.size() + size <= limits.maximumZoneBytes) {
                    ++zones;
                    zoneText += QByteArray(text.constData() + zoneBegin, size).replace('\0', QByteArray());
                    // A zone that ends the file may lack its line break, and the next BEGIN or END
                    // must start a line of its own.
                    if (!zoneText.endsWith('\n'))
                        zoneText += "\r\n";
                }
                zoneBegin = -1;
            }
            // Lowered only after the tests above, so a zone's END still sees depth 2, as its BEGIN
            // did. A surplus END cannot take the depth below 0.
            depth = std::max(0, depth - 1);
        } else if (depth == 1 && !open && (startsWith(head, "X-PIKO-MARKED") || startsWith(head, "X-PIKO-PICTURE"))) {
            scan.calendarLines << reader.content(line);
        }
        // Folded lines count one by one, so an event's number is the line an editor shows.
        lineNumber += line.physicalLines;
    }
    scan.zones = zoneText + "END:VCALENDAR\r\n";
    // Three signs of a complete file: no event left open, each BEGIN closed, and END:VCALENDAR as
    // the last line.
    scan.ended = !open && depth == 0 && endsWithCalendarEnd(text);
    return scan;
}

bool endsWithCalendarEnd(const QByteArray &contents)
{
    // Without a copy of the file: only its last line is looked at.
    const QByteArrayView text = QByteArrayView(contents).trimmed();
    // With no line break lastIndexOf gives -1, so the last line starts at 0.
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    const QByteArrayView last = text.sliced(lineStart).trimmed();
    return last.size() == 13 && qstrnicmp(last.data(), "END:VCALENDAR", 13) == 0;
}

// Appends a reduced copy of the event to `out`, with only the properties keptAs knows, and returns
// what it counted on the way. What `out` already holds stays.
EventLines filterEvent(const QByteArray &text, const ScannedEvent &event, const Limits &limits, QByteArray &out)
{
    EventLines lines;
    QList<QByteArray> seen;
    int rules = 0;
    int dates = 0;
    int categories = 0;
    int nested = 0;
    out += "BEGIN:VEVENT\r\n";
    LineReader reader(text, event.begin, event.end);
    reader.next(); // its BEGIN
    QByteArray head;
    while (!reader.atEnd()) {
        const Line line = reader.next();
        reader.content(line, 24, head);
        if (startsWith(head, "BEGIN:")) {
            ++nested;
            continue;
        }
        if (startsWith(head, "END:")) {
            // The decrement runs on every END: at 0 it is the event's own, otherwise it closes a
            // nested component such as VALARM, whose DURATION or SUMMARY must not pass for the
            // event's.
            if (nested-- == 0)
                break; // its END
            continue;
        }
        if (nested > 0)
            continue;
        const QByteArray name = nameOf(head);
        const Kept kept = keptAs(name);
        if (kept == Kept::No)
            continue;
        // The full line is unfolded only now, after the short head has ruled out the properties
        // that are dropped.
        const QByteArray content = reader.content(line);
        const QByteArray value = valueOf(content);
        if (kept == Kept::First) {
            if (seen.contains(name))
                continue;
            seen << name;
            // An empty summary is none; an empty date is a damaged one.
            if (name == "SUMMARY") {
                if (value.isEmpty())
                    continue;
                // Taken as it stands in the file, with backslash escapes not yet undone.
                lines.summary = QString::fromUtf8(value);
            }
        } else if (kept == Kept::Rule && ++rules > limits.maximumRulesPerEvent) {
            // The event is marked but the loop goes on, so the summary is still found if it comes
            // later.
            lines.unreadable = QStringLiteral("繰り返しの規則が多すぎます");
            continue;
        } else if (kept == Kept::Dates) {
            // Dates are counted, not lines: "20250101,20250108" adds 2, and the sum runs over
            // RDATE and EXDATE together.
            dates += int(value.count(',')) + 1;
            if (dates > limits.maximumDatesPerEvent) {
                lines.unreadable = QStringLiteral("日付が多すぎます");
                continue;
            }
        } else if (kept == Kept::Category && ++categories > 16) {
            // Categories past the 16th are dropped without marking the event unreadable.
            continue;
        }
        if (const std::optional<KeyProperty> key = keyOf(name))
            lines.values[size_t(*key)] += kept == Kept::Dates ? int(value.count(',')) + 1 : 1;
        // Written unfolded with one CRLF, whatever line breaks the file used.
        out += content;
        out += "\r\n";
    }
    out += "END:VEVENT\r\n";
    return lines;
}

} // namespace IcsImport
