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
} // namespace Cp932
