// SPDX-License-Identifier: MIT
#include "holidays/inireader.h"

#include <cstring>

namespace {
using Cp932::Encoding;

// Position of the ASCII byte `wanted` in `bytes` from `from`, stepping over
// double-byte characters so that a trail byte (which may be "]") is never taken for it.
qsizetype indexOfAscii(QByteArrayView bytes, char wanted, Encoding encoding, qsizetype from = 0)
{
    qsizetype i = from;
    while (i < bytes.size()) {
        if (bytes[i] == wanted)
            return i;
        i += Cp932::characterWidth(bytes, i, encoding);
    }
    return -1;
}

QByteArrayView trimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\t'))
        ++begin;
    while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t'))
        --end;
    return bytes.sliced(begin, end - begin);
}

// The lines of the text, each without its line end (CR LF, LF or a bare CR) and
// without the blanks around it.
class LineWalker
{
public:
    LineWalker(QByteArrayView text, qsizetype from) : m_text(text), m_next(from) { }

    bool next(QByteArrayView &line)
    {
        if (m_next > m_text.size())
            return false;
        const char *const begin = m_text.data() + m_next;
        const char *const end = m_text.data() + m_text.size();
        const char *p = begin;
        while (p != end && *p != '\n' && *p != '\r')
            ++p;
        line = trimBlanks(QByteArrayView(begin, p - begin));
        m_next += (p - begin) + 1;
        return true;
    }
    // Where the line after the last one returned begins.
    qsizetype position() const { return m_next; }

private:
    QByteArrayView m_text;
    qsizetype m_next;
};

bool isSectionLine(QByteArrayView line)
{
    return line.startsWith('[');
}

QByteArrayView sectionName(QByteArrayView line, Encoding encoding)
{
    qsizetype close = indexOfAscii(line, ']', encoding, 1);
    if (close < 0)
        close = line.size();
    return trimBlanks(line.sliced(1, close - 1));
}

struct KeyLine
{
    QByteArrayView key;
    QByteArrayView value;
};

// The key and value of an entry line; an empty key for a comment or a line without "=".
KeyLine keyLine(QByteArrayView line, Encoding encoding)
{
    if (line.isEmpty() || line.startsWith(';'))
        return {};
    const qsizetype equals = indexOfAscii(line, '=', encoding);
    if (equals < 0)
        return {};
    return { trimBlanks(line.first(equals)), trimBlanks(line.sliced(equals + 1)) };
}

// The buffers are counted in CP932 bytes. A UTF-8 file counts as its text would in
// CP932, so that a file an editor converted keeps every key it had: ASCII and
// half-width katakana (U+FF61 to U+FF9F) take one byte, everything else two.
int utf8CharacterInCodePage(QByteArrayView bytes, qsizetype i, qsizetype width)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[i + k]); };
    if (width == 1)
        return at(0) < 0x80 ? 1 : 2; // a damaged byte reads as a replacement character
    if (width == 3 && at(0) == 0xEF && ((at(1) == 0xBD && at(2) >= 0xA1) || (at(1) == 0xBE && at(2) <= 0x9F)))
        return 1;
    return 2;
}

struct Fit
{
    qsizetype bytes = 0; // of the text, from its start, on whole characters
    qsizetype width = 0; // what they take in the buffer
};

// The longest start of the text that fits into `limit` buffer bytes.
Fit fitInto(QByteArrayView text, qsizetype limit, Encoding encoding)
{
    if (encoding == Encoding::Cp932 && text.size() <= limit)
        return { text.size(), text.size() };
    Fit fit;
    while (fit.bytes < text.size()) {
        const qsizetype width = Cp932::characterWidth(text, fit.bytes, encoding);
        const qsizetype taken = encoding == Encoding::Cp932 ? width : utf8CharacterInCodePage(text, fit.bytes, width);
        if (fit.width + taken > limit)
            break;
        fit.bytes += width;
        fit.width += taken;
    }
    return fit;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Case-blind equality of a name in the file with a name asked for, the asked one
// given also as bytes in the file's encoding (empty when it has no such form).
bool sameName(QByteArrayView inFile, const QString &asked, QByteArrayView askedBytes, Encoding encoding)
{
    if (!askedBytes.isEmpty()) {
        if (inFile.size() != askedBytes.size())
            return false;
        if (qstrnicmp(inFile.data(), inFile.size(), askedBytes.data(), askedBytes.size()) == 0)
            return true;
        // Only letters beyond ASCII can still match without regard to case.
        if (isAscii(inFile))
            return false;
    }
    return Cp932::decode(inFile, encoding).compare(asked, Qt::CaseInsensitive) == 0;
}

QByteArray bytesOf(const QString &name, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return name.toUtf8();
    return Cp932::encode(name).value_or(QByteArray());
}
} // namespace

IniReader IniReader::fromFile(const QString &path, RegularFileCheck *fault)
{
    RegularFileRead file = readRegularFile(path);
    if (fault)
        *fault = file;
    if (!file.ok())
        return IniReader();
    return fromBytes(std::move(file.bytes));
}

IniReader IniReader::fromBytes(const QByteArray &bytes)
{
    IniReader reader;
    reader.m_bytes = bytes;
    const Cp932::FileText text = Cp932::detectEncoding(reader.m_bytes);
    reader.m_encoding = text.encoding;
    reader.m_textStart = reader.m_bytes.size() - text.body.size();
    return reader;
}

const IniReader::Section &IniReader::section(const QString &name) const
{
    for (const Section &known : m_sections) {
        if (known.name.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    }
    m_sections.push_back(readSection(name));
    return m_sections.back();
}

qsizetype IniReader::findSectionBody(const QString &name) const
{
    // The first section of a name is the one that counts, as with the platform's reader.
    // Only a "[" that begins a line (after blanks) can open one, so the search goes from
    // one "[" to the next instead of through every line.
    const QByteArray askedBytes = bytesOf(name, m_encoding);
    const bool askedIsAscii = !askedBytes.isEmpty() && isAscii(askedBytes);
    const char *const text = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype from = m_textStart;
    while (from < size) {
        const void *found = std::memchr(text + from, '[', static_cast<size_t>(size - from));
        if (found == nullptr)
            return -1;
        const qsizetype bracket = static_cast<const char *>(found) - text;
        from = bracket + 1;
        qsizetype lineStart = bracket;
        while (lineStart > m_textStart && (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t'))
            --lineStart;
        if (lineStart > m_textStart && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r')
            continue;
        if (askedIsAscii) {
            // A quick look at the name's first bytes rules most sections out.
            qsizetype nameStart = bracket + 1;
            while (nameStart < size && (text[nameStart] == ' ' || text[nameStart] == '\t'))
                ++nameStart;
            if (size - nameStart < askedBytes.size()
                || qstrnicmp(text + nameStart, askedBytes.size(), askedBytes.constData(), askedBytes.size()) != 0)
                continue;
        }
        QByteArrayView line;
        LineWalker lines(m_bytes, bracket);
        lines.next(line);
        if (sameName(sectionName(line, m_encoding), name, askedBytes, m_encoding))
            return lines.position();
    }
    return -1;
}

IniReader::Section IniReader::readSection(const QString &name) const
{
    Section found { name, findSectionBody(name), {}, {} };
    if (found.bodyStart < 0)
        return found;
    // Every name takes its terminator byte with it, the last, cut one too; the keys
    // after a cut are never seen, so reading stops there.
    qsizetype used = 0;
    LineWalker lines(m_bytes, found.bodyStart);
    QByteArrayView line;
    while (lines.next(line) && !isSectionLine(line)) {
        const KeyLine entry = keyLine(line, m_encoding);
        if (entry.key.isEmpty())
            continue;
        const Fit fit = fitInto(entry.key, TextLimit - used - 1, m_encoding);
        if (fit.bytes > 0)
            found.keyNames.append(Cp932::decode(entry.key.first(fit.bytes), m_encoding));
        if (fit.bytes < entry.key.size())
            break;
        found.entries.append(Entry { found.keyNames.last(), decodeValue(entry.value) });
        used += fit.width + 1;
    }
    return found;
}

QString IniReader::decodeValue(QByteArrayView bytes) const
{
    return Cp932::decode(bytes.first(fitInto(bytes, TextLimit, m_encoding).bytes), m_encoding);
}

QString IniReader::searchValue(const Section &section, const QString &key) const
{
    const QByteArray askedBytes = bytesOf(key, m_encoding);
    LineWalker lines(m_bytes, section.bodyStart);
    QByteArrayView line;
    while (lines.next(line) && !isSectionLine(line)) {
        const KeyLine entry = keyLine(line, m_encoding);
        if (!entry.key.isEmpty() && sameName(entry.key, key, askedBytes, m_encoding))
            return decodeValue(entry.value);
    }
    return {};
}

QStringList IniReader::keyNames(const QString &name) const
{
    return section(name).keyNames;
}

QString IniReader::value(const QString &name, const QString &key) const
{
    const Section &found = section(name);
    if (found.bodyStart < 0)
        return {};
    for (const Entry &entry : found.entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    // A key beyond the key list (or one cut short in it) is looked up in the file.
    return searchValue(found, key);
}
