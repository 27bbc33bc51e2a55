// SPDX-License-Identifier: MIT
#include "inireader.h"

#include "cp932.h"

#include <QFile>

namespace {
using Cp932::characterWidth;

// Position of the ASCII byte `wanted` in `bytes` from `from`, stepping over
// double-byte characters so that a trail byte (which may be "]") is never taken for it.
qsizetype indexOfAscii(const QByteArray &bytes, char wanted, qsizetype from = 0)
{
    qsizetype i = from;
    while (i < bytes.size()) {
        if (bytes[i] == wanted)
            return i;
        i += characterWidth(bytes, i);
    }
    return -1;
}

QByteArray trimBlanks(const QByteArray &bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\t'))
        ++begin;
    while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t'))
        --end;
    return bytes.sliced(begin, end - begin);
}
} // namespace

IniReader IniReader::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniReader();
    return fromBytes(file.readAll());
}

IniReader IniReader::fromBytes(const QByteArray &bytes)
{
    IniReader reader;
    Section *current = nullptr;
    qsizetype lineStart = 0;
    while (lineStart <= bytes.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < bytes.size() && bytes[lineEnd] != '\n' && bytes[lineEnd] != '\r')
            ++lineEnd;
        const QByteArray line = trimBlanks(bytes.sliced(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;

        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            qsizetype close = indexOfAscii(line, ']', 1);
            if (close < 0)
                close = line.size();
            reader.m_sections.append(Section { Cp932::decode(trimBlanks(line.sliced(1, close - 1))), {} });
            current = &reader.m_sections.last();
            continue;
        }
        const qsizetype equals = indexOfAscii(line, '=');
        if (current == nullptr || equals < 0)
            continue;
        const QByteArray key = trimBlanks(line.first(equals));
        if (key.isEmpty())
            continue;
        const QByteArray value = trimBlanks(line.sliced(equals + 1));
        current->entries.append(Entry { key, value, Cp932::decode(key) });
    }
    return reader;
}

const IniReader::Section *IniReader::findSection(const QString &name) const
{
    // The first section of a name is the one that counts, as with the platform's reader.
    for (const Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

QStringList IniReader::keyNames(const QString &section) const
{
    QStringList names;
    const Section *found = findSection(section);
    if (found == nullptr)
        return names;
    // Every name takes its terminator byte with it, the last, cut one too.
    qsizetype used = 0;
    for (const Entry &entry : found->entries) {
        if (used + entry.key.size() + 1 <= TextLimit) {
            names.append(entry.decodedKey);
            used += entry.key.size() + 1;
            continue;
        }
        const QByteArray cut = Cp932::cutToBytes(entry.key, TextLimit - used - 1);
        if (!cut.isEmpty())
            names.append(Cp932::decode(cut));
        break;
    }
    return names;
}

QString IniReader::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (found == nullptr)
        return {};
    for (const Entry &entry : found->entries) {
        if (entry.decodedKey.compare(key, Qt::CaseInsensitive) == 0)
            return Cp932::decode(Cp932::cutToBytes(entry.value, TextLimit));
    }
    return {};
}
