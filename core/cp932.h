// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The program's text files are CP932, the Windows form of Shift_JIS: 0x5C is a
// backslash, the NEC and IBM extensions are included.
namespace Cp932 {
inline constexpr const char *codecName = "windows-31j";

bool isLeadByte(unsigned char byte);
// Bytes of the character at i: 2 for a lead byte with a valid trail byte, else 1.
qsizetype characterWidth(QByteArrayView bytes, qsizetype i);
// The longest prefix of at most `limit` bytes that ends on a character boundary.
QByteArray cutToBytes(const QByteArray &bytes, qsizetype limit);

QString decode(QByteArrayView bytes);
// The text's bytes, or nothing when a character of it has no CP932 form.
std::optional<QByteArray> encode(QStringView text);

// A text file as a user may hand it in: written by this program (CP932) or
// saved from a modern editor (UTF-8, with or without a byte-order mark).
enum class Encoding { Cp932, Utf8 };

struct FileText
{
    Encoding encoding = Encoding::Cp932;
    QByteArrayView body; // the file's bytes after a leading UTF-8 byte-order mark
};

// A leading UTF-8 byte-order mark means UTF-8 and is dropped; bytes that are
// not valid CP932 but valid UTF-8 are UTF-8; anything else is CP932.
FileText detectEncoding(QByteArrayView fileBytes);
// Never fails: bytes that do not decode become replacement characters.
QString decode(QByteArrayView bytes, Encoding encoding);
// The whole file's text, the two steps above in one.
QString decodeFile(QByteArrayView fileBytes);

bool isValidUtf8(QByteArrayView bytes);
// The offset of the first byte that begins no well-formed UTF-8 sequence, or -1.
qsizetype firstInvalidUtf8(QByteArrayView bytes);
// Bytes of the character at i in the given encoding (1 for a damaged one).
qsizetype characterWidth(QByteArrayView bytes, qsizetype i, Encoding encoding);
QByteArray cutToBytes(const QByteArray &bytes, qsizetype limit, Encoding encoding);
} // namespace Cp932
