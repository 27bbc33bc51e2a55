// SPDX-License-Identifier: MIT
#include "core/cp932.h"

#include "core/cp932table.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {
const char *availableCodecName()
{
    // Qt builds without ICU may know the code page only by another of its names.
    for (const char *name : { Cp932::codecName, "CP932", "Shift_JIS" }) {
        if (QStringDecoder(name).isValid())
            return name;
    }
    return Cp932::codecName;
}

// Opening a converter is costly, so each thread keeps one of each kind. Their
// error flag stays set once raised (resetState() does not clear it), so a
// converter that has failed is replaced by a new one.
template<typename Converter> class ReusableConverter
{
public:
    Converter &get()
    {
        static const char *const name = availableCodecName();
        if (!m_converter || m_converter->hasError())
            m_converter.emplace(name, Converter::Flag::Stateless);
        return *m_converter;
    }

private:
    std::optional<Converter> m_converter;
};

bool isTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The converter follows the IBM table for three control codes (0x1A, 0x1C
// and 0x7F are rotated); Windows maps every byte below 0x80 to itself.
bool isSwappedControl(char16_t c)
{
    return c == 0x1A || c == 0x1C || c == 0x7F;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Bytes of the well-formed UTF-8 sequence at i (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when there is none.
qsizetype utf8SequenceWidth(QByteArrayView bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    qsizetype width = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        width = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        width = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + width > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < width; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return width;
}

// The character at i and its bytes; U+FFFD for a byte that begins none: a
// lead byte without its trail byte, or a pair or byte that is no character.
char16_t characterAt(QByteArrayView bytes, qsizetype i, qsizetype *width)
{
    const auto byte = static_cast<unsigned char>(bytes[i]);
    *width = 1;
    if (byte < 0x80)
        return byte;
    if (byte >= 0xA1 && byte <= 0xDF)
        return char16_t(0xFF61 + (byte - 0xA1));
    if (!Cp932::isLeadByte(byte) || i + 1 >= bytes.size())
        return QChar::ReplacementCharacter;
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    if (!isTrailByte(trail))
        return QChar::ReplacementCharacter;
    *width = 2;
    const int row = byte <= 0x9F ? byte - 0x81 : byte - 0xE0 + 31;
    const int column = trail <= 0x7E ? trail - 0x40 : trail - 0x80 + 63;
    const char16_t *const characters = Cp932::pairTable[row];
    const char16_t c = characters ? characters[column] : 0;
    return c ? c : char16_t(QChar::ReplacementCharacter);
}

bool isValidCp932(QByteArrayView bytes)
{
    // No character of CP932 is U+FFFD: it stands only for damaged bytes.
    qsizetype width = 0;
    for (qsizetype i = 0; i < bytes.size(); i += width) {
        if (characterAt(bytes, i, &width) == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

constexpr char utf8Bom[] = "\xEF\xBB\xBF";
} // namespace

namespace Cp932 {

bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

qsizetype characterWidth(QByteArrayView bytes, qsizetype i)
{
    if (i + 1 < bytes.size() && isLeadByte(static_cast<unsigned char>(bytes[i]))
        && isTrailByte(static_cast<unsigned char>(bytes[i + 1])))
        return 2;
    return 1;
}

QByteArray cutToBytes(const QByteArray &bytes, qsizetype limit)
{
    return cutToBytes(bytes, limit, Encoding::Cp932);
}

QString decode(QByteArrayView bytes)
{
    // By table rather than by the system's converter: opening the converter
    // costs more than reading a calendar's files with it.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype length = 0;
    qsizetype width = 0;
    for (qsizetype i = 0; i < bytes.size(); i += width)
        out[length++] = characterAt(bytes, i, &width);
    text.truncate(length);
    return text;
}

std::optional<QByteArray> encode(QStringView text)
{
    // ASCII is itself in CP932 (the names looked up in the rule file are), so
    // the converter is opened only for text beyond it.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    thread_local ReusableConverter<QStringEncoder> encoder;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    qsizetype begin = 0;
    for (;;) {
        qsizetype end = begin;
        while (end < text.size() && !isSwappedControl(text[end].unicode()))
            ++end;
        QStringEncoder &e = encoder.get();
        bytes += e.encode(text.sliced(begin, end - begin));
        if (e.hasError())
            return std::nullopt;
        if (end == text.size())
            break;
        bytes += static_cast<char>(text[end].unicode());
        begin = end + 1;
    }
    // The converter substitutes silently for some characters; only bytes that
    // read back as the text are its form (damaged bytes read as U+FFFD, which
    // no text that the converter took holds).
    if (decode(bytes) != text)
        return std::nullopt;
    return bytes;
}

qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype width = utf8SequenceWidth(bytes, i);
        if (width == 0)
            return i;
        i += width;
    }
    return -1;
}

bool isValidUtf8(QByteArrayView bytes)
{
    return firstInvalidUtf8(bytes) < 0;
}

FileText detectEncoding(QByteArrayView fileBytes)
{
    if (fileBytes.startsWith(QByteArrayView(utf8Bom)))
        return { Encoding::Utf8, fileBytes.sliced(3) };
    if (isAscii(fileBytes) || isValidCp932(fileBytes) || !isValidUtf8(fileBytes))
        return { Encoding::Cp932, fileBytes };
    return { Encoding::Utf8, fileBytes };
}

QString decode(QByteArrayView bytes, Encoding encoding)
{
    if (encoding == Encoding::Cp932)
        return decode(bytes);
    // A mark inside the text is a character of it; only the file's own was dropped.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

QString decodeFile(QByteArrayView fileBytes)
{
    const FileText file = detectEncoding(fileBytes);
    return decode(file.body, file.encoding);
}

qsizetype characterWidth(QByteArrayView bytes, qsizetype i, Encoding encoding)
{
    if (encoding == Encoding::Cp932)
        return characterWidth(bytes, i);
    return std::max<qsizetype>(1, utf8SequenceWidth(bytes, i));
}

QByteArray cutToBytes(const QByteArray &bytes, qsizetype limit, Encoding encoding)
{
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype width = characterWidth(bytes, end, encoding);
        if (end + width > limit)
            break;
        end += width;
    }
    return bytes.left(end);
}

} // namespace Cp932
