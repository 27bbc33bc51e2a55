// SPDX-License-Identifier: MIT
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Picture files a user may pick by mistake or receive from someone else: cut
// short, no picture at all, a folder, or a small file whose header claims a
// picture far too large to decode. Each is written by the row's name.
namespace HostilePictures {

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return chunk + body + crc;
}

// A valid PNG header claiming width x height RGB pixels, with the first rows only.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    QByteArray rows;
    for (int row = 0; row < 4; ++row)
        rows += '\0' + QByteArray(static_cast<qsizetype>(width) * 3, '\x80');
    // qCompress puts the length before the zlib stream.
    const QByteArray zlib = qCompress(rows, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib)
        + pngChunk("IEND", {});
}

inline QByteArray smallJpeg()
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A small JPEG whose frame header is patched to claim width x height.
inline QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray bytes = smallJpeg();
    qsizetype at = 2;
    while (at + 9 < bytes.size() && static_cast<quint8>(bytes[at]) == 0xff) {
        const quint8 marker = static_cast<quint8>(bytes[at + 1]);
        const int length = static_cast<quint8>(bytes[at + 2]) << 8 | static_cast<quint8>(bytes[at + 3]);
        if (marker >= 0xc0 && marker <= 0xc2) {
            qToBigEndian<quint16>(height, bytes.data() + at + 5);
            qToBigEndian<quint16>(width, bytes.data() + at + 7);
            return bytes;
        }
        at += 2 + length;
    }
    return {};
}

// A progressive CMYK JPEG claiming width x height with every component at
// full resolution, cut after its first scan header: the decoder sets aside
// the coefficients of the whole picture before it reads any of them.
inline QByteArray progressiveJpegClaiming(quint16 width, quint16 height)
{
    QByteArray bytes("\xff\xd8", 2);
    // Adobe's marker without colour transform: the four components are CMYK.
    bytes += QByteArray("\xff\xee\x00\x0e"
                        "Adobe\x00\x64\x00\x00\x00\x00\x00",
        16);
    bytes += QByteArray("\xff\xdb\x00\x43\x00", 5) + QByteArray(64, '\x01');
    QByteArray frame("\xff\xc2\x00\x14\x08\0\0\0\0\x04", 10);
    qToBigEndian<quint16>(height, frame.data() + 5);
    qToBigEndian<quint16>(width, frame.data() + 7);
    for (char id = 1; id <= 4; ++id)
        frame += QByteArray(1, id) + QByteArray("\x11\x00", 2);
    bytes += frame;
    bytes += QByteArray("\xff\xc4\x00\x14\x00\x01", 6) + QByteArray(15, '\0') + QByteArray(1, '\0');
    bytes += QByteArray("\xff\xda\x00\x0e\x04\x01\x00\x02\x00\x03\x00\x04\x00\x00\x00\x00", 16);
    return bytes + QByteArray(2, '\0');
}

// A BMP header claiming width x height 24-bit pixels, with a few bytes of data.
inline QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bytes(54 + 64, '\0');
    char *p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(bytes.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    return bytes;
}

inline QByteArray truncated(const QByteArray &bytes)
{
    return bytes.left(bytes.size() / 2);
}

inline QByteArray wholePng()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One row per kind of hostile picture: the file name (its extension as a user
// would see it) and the contents. An empty contents with a name ending in
// "/" is a folder, with "|" a FIFO, with "=" a socket; a name ending in "@"
// is a link to the device that the contents name.
inline void addRows()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("truncated JPEG") << QStringLiteral("cut.jpg") << truncated(smallJpeg());
    QTest::newRow("truncated PNG") << QStringLiteral("cut.png") << truncated(wholePng());
    QTest::newRow("header only") << QStringLiteral("header.jpg") << smallJpeg().left(20);
    QTest::newRow("not a picture") << QStringLiteral("letter.jpg") << QByteArray("Dear user, this is text.\r\n");
    QTest::newRow("empty file") << QStringLiteral("empty.bmp") << QByteArray("");
    QTest::newRow("text with a picture extension") << QStringLiteral("notes.png") << QByteArray(2000, 'x');
    QTest::newRow("folder") << QStringLiteral("photos.jpg/") << QByteArray();
    QTest::newRow("PNG claiming 60000x60000") << QStringLiteral("bomb.png") << pngClaiming(60000, 60000);
    QTest::newRow("JPEG claiming 60000x60000") << QStringLiteral("bomb.jpg") << jpegClaiming(60000, 60000);
    QTest::newRow("BMP claiming 60000x60000") << QStringLiteral("bomb.bmp") << bmpClaiming(60000, 60000);
    QTest::newRow("PNG bomb named .jpg") << QStringLiteral("bomb-png.jpg") << pngClaiming(60000, 60000);
    QTest::newRow("progressive CMYK JPEG claiming 14142x14142")
        << QStringLiteral("coefficients.jpg") << progressiveJpegClaiming(14142, 14142);
    QTest::newRow("FIFO") << QStringLiteral("p.jpg|") << QByteArray();
    QTest::newRow("socket") << QStringLiteral("s.jpg=") << QByteArray();
    QTest::newRow("character device") << QStringLiteral("zero.jpg@") << QByteArray("/dev/zero");
}

// Writes the row's file (or folder) into dir and returns its path.
inline QString write(const QDir &dir, const QString &fileName, const QByteArray &contents)
{
    const QString special = dir.filePath(fileName.chopped(1));
    const QByteArray specialName = QFile::encodeName(special);
    if (fileName.endsWith(QLatin1Char('/'))) {
        dir.mkpath(fileName.chopped(1));
        return special;
    }
    if (fileName.endsWith(QLatin1Char('|'))) {
        ::mkfifo(specialName.constData(), 0600);
        return special;
    }
    if (fileName.endsWith(QLatin1Char('@'))) {
        QFile::link(QString::fromUtf8(contents), special);
        return special;
    }
    if (fileName.endsWith(QLatin1Char('='))) {
        // Left bound without a listener: only its entry in the folder matters.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (specialName.size() < qsizetype(sizeof(address.sun_path))) {
            qstrcpy(address.sun_path, specialName.constData());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
            ::close(fd);
        }
        return special;
    }
    const QString path = dir.filePath(fileName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

} // namespace HostilePictures
