// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file read the way the holiday rules expect: CP932 text, section and key
// names matched without regard to case, blanks around keys and values dropped,
// ";" lines ignored, keys in file order, and the 255-byte buffers of the reads
// (a value cut to 254 bytes; a section's key names, each with one terminator
// byte, cut at 254 bytes). Any input reads without failing.
class IniReader
{
public:
    static constexpr int BufferSize = 255;
    static constexpr int TextLimit = BufferSize - 1;

    // A missing or unreadable file reads as an empty one.
    static IniReader fromFile(const QString &path);
    static IniReader fromBytes(const QByteArray &bytes);

    // Empty when the section is missing.
    QStringList keyNames(const QString &section) const;
    // Empty when the section or the key is missing.
    QString value(const QString &section, const QString &key) const;

private:
    struct Entry
    {
        QByteArray key;
        QByteArray value;
        QString decodedKey;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    const Section *findSection(const QString &name) const;

    QList<Section> m_sections;
};
