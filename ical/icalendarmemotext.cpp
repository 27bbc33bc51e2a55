// SPDX-License-Identifier: MIT
#include "ical/icalendarmemotext.h"

#include <QStringList>

namespace IcsMemoText {

namespace {
// Drops code units instead of mapping them to one blank, so "a b" and "ab" count as the same text.
QString withoutBlanks(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // isSpace also covers the full-width blank U+3000 and the no-break space; the range test
        // takes DEL and the C1 controls.
        if (!c.isSpace() && code >= 0x20 && !(code >= 0x7F && code < 0xA0))
            plain += c;
    }
    return plain;
}
} // namespace

QByteArray encoded(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype first = 0;
    while (first < bytes.size() && bytes[first] == ' ')
        ++first;
    // In a text of blanks alone, first is already at the end and last stays there, so the loop
    // below escapes each blank.
    qsizetype last = bytes.size();
    while (last > first && bytes[last - 1] == ' ')
        --last;
    QByteArray value;
    value.reserve(bytes.size() + 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // '%' is escaped too, or a memo holding "%41" would decode as "A". Bytes from 0x80 up stay
        // raw UTF-8.
        if (byte == '%' || byte == '\\' || byte < 0x20 || byte == 0x7F || i < first || i >= last)
            value += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            value += char(byte);
    }
    return value;
}

QString decoded(const QByteArray &value)
{
    QByteArray bytes;
    bytes.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        bool ok = false;
        // A '%' without two more bytes, or with a pair toInt rejects, stays as it stands: "5%"
        // decodes to "5%".
        const int byte = value[i] == '%' && i + 2 < value.size() ? value.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            bytes += char(byte);
            i += 2;
        } else {
            bytes += value[i];
        }
    }
    return QString::fromUtf8(bytes);
}

QString daySummary(const QString &memo1, const QString &memo2)
{
    QStringList lines;
    for (const QString *line : { &memo1, &memo2 }) {
        if (!line->isEmpty())
            lines << *line;
    }
    return lines.isEmpty() ? QStringLiteral("休日") : lines.join(QStringLiteral(" / "));
}

bool sameSummary(const QString &a, const QString &b)
{
    return withoutBlanks(a) == withoutBlanks(b);
}

} // namespace IcsMemoText
