// SPDX-License-Identifier: MIT
#include "pictureloader.h"

#include <QImageReader>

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
        if (size.width() >= wanted.width() && size.height() >= wanted.height())
            return size.width() <= MostAboveWanted * wanted.width() ? size : QSize();
    }
    return {};
}

void configure(QImageReader &reader)
{
    QImageReader::setAllocationLimit(PictureAllocationLimitMB);
    reader.setAutoTransform(true);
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
    QImageReader reader(path);
    configure(reader);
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
    QImageReader reader(path);
    configure(reader);
    const QSize fileSize = declaredSize(reader);
    if (qint64(fileSize.width()) * fileSize.height() > MaxDeclaredPixels) {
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
