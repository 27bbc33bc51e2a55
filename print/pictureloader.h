// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Month pictures (BMP, JPEG, PNG ...) for the picture window and the printed
// page: read at the size they are needed, never larger than the file holds.
struct LoadedPicture
{
    QImage image;
    // The picture's size in pixels as the file holds it.
    QSize originalSize;
    // The loader's reason when the picture could not be read, else empty.
    QString errorString;

    bool isNull() const { return image.isNull(); }
};

// The pixel size of the picture file without decoding it; invalid with the
// reason in errorString when it cannot be read.
QSize readPictureSize(const QString &path, QString *errorString = nullptr);

// Decodes the picture, scaled down to fit within neededSize keeping its
// shape when neededSize is valid and smaller (the decoder then does less
// work); an empty neededSize decodes it whole. A JPEG may come out up to a
// quarter larger than neededSize: at the decoder's own scale just above it.
LoadedPicture loadPicture(const QString &path, const QSize &neededSize = {});
