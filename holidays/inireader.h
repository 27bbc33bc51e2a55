// SPDX-License-Identifier: MIT
#pragma once

#include "core/cp932.h"
#include "core/regularfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

// An INI file read the way the holiday rules expect: CP932 text (or UTF-8 from a
// modern editor), section and key names matched without regard to case, blanks
// around keys and values dropped, ";" lines ignored, keys in file order, and the
// 255-byte buffers of the reads (a value cut to 254 bytes; a section's key names,
// each with one terminator byte, cut at 254 bytes). Any input reads without failing.
//
// Only what those buffers can hold is ever decoded and kept, so a huge file costs
// its own size and little more: a section is looked up in the file's bytes when it
// is first asked for.
class IniReader
{
public:
    static constexpr int BufferSize = 255;
    static constexpr int TextLimit = BufferSize - 1;

    // A missing or unreadable file reads as an empty one; *fault (when given)
    // says why. Only a regular file of at most 64 MB is read.
    static IniReader fromFile(const QString &path, RegularFileCheck *fault = nullptr);
    static IniReader fromBytes(const QByteArray &bytes);

    // Empty when the section is missing.
    QStringList keyNames(const QString &section) const;
    // Empty when the section or the key is missing.
    QString value(const QString &section, const QString &key) const;

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    // What the reads can see of the first section of a name.
    struct Section
    {
        QString name;
        qsizetype bodyStart = -1; // the line after the header; -1 when there is no such section
        QStringList keyNames;
        QList<Entry> entries; // the keys of the list that are whole, in file order
    };

    const Section &section(const QString &name) const;
    Section readSection(const QString &name) const;
    qsizetype findSectionBody(const QString &name) const;
    QString searchValue(const Section &section, const QString &key) const;
    QString decodeValue(QByteArrayView bytes) const;

    QByteArray m_bytes;
    Cp932::Encoding m_encoding = Cp932::Encoding::Cp932;
    qsizetype m_textStart = 0; // after a byte-order mark
    mutable std::deque<Section> m_sections;
};
