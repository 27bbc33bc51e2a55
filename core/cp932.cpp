// SPDX-License-Identifier: MIT
#include "core/cp932.h"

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

qsizetype nextSwappedControl(QByteArrayView bytes, qsizetype from)
{
    while (from < bytes.size() && !isSwappedControl(static_cast<unsigned char>(bytes[from])))
        ++from;
    return from;
}

bool endsInLoneLeadByte(QByteArrayView bytes)
{
    if (bytes.isEmpty() || !Cp932::isLeadByte(static_cast<unsigned char>(bytes.back())))
        return false;
    qsizetype i = 0;
    while (i < bytes.size() - 1)
        i += Cp932::characterWidth(bytes, i);
    return i == bytes.size() - 1;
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

bool isValidCp932(QByteArrayView bytes)
{
    thread_local ReusableConverter<QStringDecoder> decoder;
    // The decoder raises its flag for a lead byte without its trail byte and
    // for codes that have no character. A huge file is checked in pieces that end
    // on a character boundary, so the check never holds the whole file's text.
    constexpr qsizetype pieceSize = 256 * 1024;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = std::min(bytes.size(), start + pieceSize);
        if (end < bytes.size()) {
            end = start;
            while (end < bytes.size() && end - start < pieceSize)
                end += Cp932::characterWidth(bytes, end);
        }
        QStringDecoder &d = decoder.get();
        const QString text = d.decode(bytes.sliced(start, end - start));
        Q_UNUSED(text);
        if (d.hasError())
            return false;
        start = end;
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
    thread_local ReusableConverter<QStringDecoder> decoder;
    // The converter stands in for a damaged byte with U+001A: show it as the
    // replacement character.
    const auto run = [&](QByteArrayView part) {
        QString text = QString(decoder.get().decode(part)).replace(QChar(0x1A), QChar(QChar::ReplacementCharacter));
        // ...and drops a lead byte that ends the bytes without its trail byte.
        if (endsInLoneLeadByte(part))
            text += QChar(QChar::ReplacementCharacter);
        return text;
    };
    qsizetype end = nextSwappedControl(bytes, 0);
    if (end == bytes.size())
        return run(bytes);
    // None of the swapped bytes can be a trail byte, so the runs between them
    // are whole characters.
    QString out;
    out.reserve(bytes.size());
    qsizetype begin = 0;
    for (;;) {
        out += run(bytes.sliced(begin, end - begin));
        if (end == bytes.size())
            return out;
        out += QChar(static_cast<unsigned char>(bytes[end]));
        begin = end + 1;
        end = nextSwappedControl(bytes, begin);
    }
}

std::optional<QByteArray> encode(QStringView text)
{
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
    // read back as the text are its form.
    thread_local ReusableConverter<QStringDecoder> check;
    QStringDecoder &d = check.get();
    QString back = d.decode(bytes);
    if (d.hasError())
        return std::nullopt;
    if (nextSwappedControl(bytes, 0) < bytes.size())
        back = decode(bytes);
    if (back != text)
        return std::nullopt;
    return bytes;
}

bool isValidUtf8(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype width = utf8SequenceWidth(bytes, i);
        if (width == 0)
            return false;
        i += width;
    }
    return true;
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
