// SPDX-License-Identifier: MIT
#include "print/pictureloader.h"

#include <QFile>
#include <QImageReader>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One decoded picture may take this much memory: enough for a 64-megapixel
// photo in a format whose reader decodes it whole before scaling (PNG, BMP),
// far too little for a header claiming 60000 x 60000 pixels. JPEG is read at
// the page's size and needs far less. The limit is Qt's for the whole
// program; pictures are all it reads.
constexpr int PictureAllocationLimitMB = 256;
// A JPEG is decoded at an eighth of its size at least, so its header could
// still ask for a few hundred megabytes; no camera makes more pixels than this.
constexpr qint64 MaxDeclaredPixels = 200'000'000;

// A JPEG decoder scales by eighths in its inverse DCT. When such a size is
// close above the wanted one it is decoded and kept as it is: a smooth scale
// after the decoder would hold a second copy of the picture in memory and
// cost another pass. Empty when no eighth comes close enough.
QSize jpegDecodeSize(const QSize &stored, const QSize &wanted)
{
    // At most a quarter more pixels across than wanted (250 dpi for 200).
    constexpr double MostAboveWanted = 1.25;
    for (int eighths = 1; eighths < 8; ++eighths) {
        // Sizes the decoder meets exactly, so it does not scale once more itself.
        const QSize size(stored.width() * eighths / 8, stored.height() * eighths / 8);
        if (size.width() >= wanted.width() && size.height() >= wanted.height()) {
            // Both sides: a wanted size rounded up to one pixel across is
            // far from the picture's shape (an 8 x 65496 strip).
            const bool close = size.width() <= MostAboveWanted * wanted.width()
                && size.height() <= MostAboveWanted * wanted.height();
            return close ? size : QSize();
        }
    }
    return {};
}

// What one decoded picture may take. The GIF decoder cannot decode scaled
// and keeps a second picture of the frame's size beside it, so each of its
// two gets half.
int allocationLimitMB(QImageReader &reader)
{
    return reader.format() == "gif" ? PictureAllocationLimitMB / 2 : PictureAllocationLimitMB;
}

void configure(QImageReader &reader)
{
    QImageReader::setAllocationLimit(allocationLimitMB(reader));
    reader.setAutoTransform(true);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens a picture for reading: a regular file only, looked at before it is
// opened (opening a FIFO waits for a writer for good, a device may do
// anything), and opened through what was looked at, so the path is followed
// once. Null with the reason when it is no picture file.
std::unique_ptr<QFile> openPictureFile(const QString &path, QString *errorString)
{
    const QByteArray name = QFile::encodeName(path);
    const int probe = ::open(name.constData(), O_PATH | O_CLOEXEC);
    if (probe < 0) {
        *errorString = systemError(errno);
        return {};
    }
    struct stat looked = {};
    if (::fstat(probe, &looked) != 0 || !S_ISREG(looked.st_mode)) {
        ::close(probe);
        *errorString = QStringLiteral("通常のファイルではありません。");
        return {};
    }
    const QByteArray viaProbe = "/proc/self/fd/" + QByteArray::number(probe);
    int fd = ::open(viaProbe.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    int openError = errno;
    if (fd < 0 && openError == ENOENT) {
        // No /proc: the path once more, and the file must be the one looked at.
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        openError = errno;
    }
    ::close(probe);
    if (fd < 0) {
        *errorString = systemError(openError);
        return {};
    }
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino) {
        ::close(fd);
        *errorString = QStringLiteral("通常のファイルではありません。");
        return {};
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *errorString = file->errorString();
        return {};
    }
    return file;
}

// The memory libjpeg takes for the coefficients of the whole picture, which
// it keeps for a progressive file, or one whose first scan lacks some of its
// components, whatever scale it decodes at; 0 when it decodes row by row or
// the header cannot be read (the decoder then says what is wrong).
qint64 jpegCoefficientBytes(QIODevice &device)
{
    const auto byteAt = [](const QByteArray &bytes, int i) { return static_cast<quint8>(bytes.at(i)); };
    if (device.read(2) != QByteArray("\xff\xd8", 2))
        return 0;
    struct Component
    {
        int h = 1;
        int v = 1;
    };
    std::array<Component, 4> components;
    int componentCount = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    for (;;) {
        char c = 0;
        if (!device.getChar(&c))
            return 0;
        if (static_cast<quint8>(c) != 0xff)
            continue;
        quint8 marker = 0xff;
        while (marker == 0xff) {
            if (!device.getChar(&c))
                return 0;
            marker = static_cast<quint8>(c);
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue;
        if (marker == 0xd9)
            return 0;
        const QByteArray lengthBytes = device.read(2);
        if (lengthBytes.size() < 2)
            return 0;
        const int length = byteAt(lengthBytes, 0) << 8 | byteAt(lengthBytes, 1);
        if (length < 2)
            return 0;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame || marker == 0xda) {
            const QByteArray segment = device.read(length - 2);
            if (segment.size() < length - 2)
                return 0;
            if (frame) {
                if (segment.size() < 6)
                    return 0;
                progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
                height = byteAt(segment, 1) << 8 | byteAt(segment, 2);
                width = byteAt(segment, 3) << 8 | byteAt(segment, 4);
                componentCount = byteAt(segment, 5);
                if (componentCount < 1 || componentCount > 4 || segment.size() < 6 + 3 * componentCount)
                    return 0;
                for (int i = 0; i < componentCount; ++i) {
                    const int sampling = byteAt(segment, 6 + 3 * i + 1);
                    components[static_cast<size_t>(i)] = { std::max(1, sampling >> 4), std::max(1, sampling & 15) };
                }
                continue;
            }
            if (componentCount == 0 || segment.isEmpty())
                return 0;
            if (!progressive && byteAt(segment, 0) >= componentCount)
                return 0;
            int hMax = 1;
            int vMax = 1;
            for (int i = 0; i < componentCount; ++i) {
                hMax = std::max(hMax, components[static_cast<size_t>(i)].h);
                vMax = std::max(vMax, components[static_cast<size_t>(i)].v);
            }
            // As libjpeg sizes its arrays: blocks of 8 x 8 coefficients of 2
            // bytes each, rounded up to whole sampling units.
            const auto blocks = [](qint64 pixels, int factor, int most) {
                const qint64 inBlocks = (pixels * factor + 8 * most - 1) / (8 * most);
                return (inBlocks + factor - 1) / factor * factor;
            };
            qint64 bytes = 0;
            for (int i = 0; i < componentCount; ++i) {
                const Component &component = components[static_cast<size_t>(i)];
                bytes += blocks(width, component.h, hMax) * blocks(height, component.v, vMax) * 64 * 2;
            }
            return bytes;
        }
        if (!device.skip(length - 2))
            return 0;
    }
}

// A reader on the opened picture; with the reason when the picture must not
// be decoded at all.
struct OpenedPicture
{
    std::unique_ptr<QFile> file;
    std::unique_ptr<QImageReader> reader;
    QString errorString;
};

OpenedPicture openPicture(const QString &path)
{
    OpenedPicture opened;
    opened.file = openPictureFile(path, &opened.errorString);
    if (!opened.file)
        return opened;
    opened.reader = std::make_unique<QImageReader>(opened.file.get());
    configure(*opened.reader);
    if (opened.reader->format() == "jpeg") {
        // Qt's allocation limit does not reach the decoder's own buffers.
        const qint64 position = opened.file->pos();
        const qint64 coefficients = jpegCoefficientBytes(*opened.file);
        opened.file->seek(position);
        if (coefficients > qint64(PictureAllocationLimitMB) * 1024 * 1024) {
            const QSize size = opened.reader->size();
            opened.errorString
                = QStringLiteral("%1 x %2 ピクセルの画像は大きすぎます。").arg(size.width()).arg(size.height());
            opened.reader.reset();
        }
    }
    return opened;
}
} // namespace

// The size the file declares, turned as its EXIF data turns it; empty when
// the file declares none (or declares an empty one, which some damaged GIF
// headers do while their frames are larger).
QSize declaredSize(QImageReader &reader)
{
    QSize size = reader.size();
    if (size.isEmpty())
        return {};
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

QSize readPictureSize(const QString &path, QString *errorString)
{
    OpenedPicture opened = openPicture(path);
    if (!opened.reader) {
        if (errorString)
            *errorString = opened.errorString;
        return {};
    }
    QImageReader &reader = *opened.reader;
    const QSize size = declaredSize(reader);
    if (!size.isEmpty())
        return size;
    if (!reader.canRead()) {
        if (errorString)
            *errorString = reader.errorString();
        return {};
    }
    // Some formats tell their size only when decoded.
    const QImage image = reader.read();
    if (image.isNull() && errorString)
        *errorString = reader.errorString();
    return image.size();
}

LoadedPicture loadPicture(const QString &path, const QSize &neededSize)
{
    LoadedPicture picture;
    OpenedPicture opened = openPicture(path);
    if (!opened.reader) {
        picture.errorString = opened.errorString;
        return picture;
    }
    QImageReader &reader = *opened.reader;
    const QSize fileSize = declaredSize(reader);
    const qint64 pixels = qint64(fileSize.width()) * fileSize.height();
    if (pixels > MaxDeclaredPixels || pixels * 4 > qint64(allocationLimitMB(reader)) * 1024 * 1024) {
        picture.errorString
            = QStringLiteral("%1 x %2 ピクセルの画像は大きすぎます。").arg(fileSize.width()).arg(fileSize.height());
        return picture;
    }
    const bool wanted = neededSize.isValid() && !neededSize.isEmpty();
    const auto fitsNeeded
        = [&](const QSize &size) { return size.width() <= neededSize.width() && size.height() <= neededSize.height(); };
    QSize target;
    if (!fileSize.isEmpty() && wanted && !fitsNeeded(fileSize)) {
        // A picture turned by its EXIF data is decoded first and turned after.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        target = fileSize.scaled(neededSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        const QSize stored = turned ? fileSize.transposed() : fileSize;
        const QSize wantedStored = turned ? target.transposed() : target;
        const QSize eighths = reader.format() == "jpeg" ? jpegDecodeSize(stored, wantedStored) : QSize();
        if (eighths.isValid())
            target = turned ? eighths.transposed() : eighths;
        reader.setScaledSize(eighths.isValid() ? eighths : wantedStored);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        picture.errorString = reader.errorString();
        return picture;
    }
    picture.originalSize = fileSize.isEmpty() ? image.size() : fileSize;
    // A file whose header told no size, or a wrong one, is brought down here
    // (a JPEG decoded at its eighth just above the wanted size stays).
    if (wanted && !fitsNeeded(image.size()) && image.size() != target)
        image = image.scaled(image.size().scaled(neededSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.image = image;
    return picture;
}
