// SPDX-License-Identifier: MIT
#include "cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype width = characterWidth(bytes, end);
        if (end + width > limit)
            break;
        end += width;
    }
    return bytes.left(end);
}

QString decode(QByteArrayView bytes)
{
    thread_local ReusableConverter<QStringDecoder> decoder;
    return decoder.get().decode(bytes);
}

std::optional<QByteArray> encode(QStringView text)
{
    thread_local ReusableConverter<QStringEncoder> encoder;
    thread_local ReusableConverter<QStringDecoder> check;
    QStringEncoder &e = encoder.get();
    const QByteArray bytes = e.encode(text);
    if (e.hasError())
        return std::nullopt;
    // The converter substitutes silently for some characters; only bytes that
    // read back as the text are its form.
    QStringDecoder &d = check.get();
    const QString back = d.decode(bytes);
    if (d.hasError() || back != text)
        return std::nullopt;
    return bytes;
}

} // namespace Cp932
