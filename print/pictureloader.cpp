// SPDX-License-Identifier: MIT
#include "pictureloader.h"

#include <QImageReader>

QSize readPictureSize(const QString &path, QString *errorString)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (!size.isValid() && !reader.canRead()) {
        if (errorString)
            *errorString = reader.errorString();
        return {};
    }
    if (size.isValid())
        return size;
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
    reader.setAutoTransform(true);
    const QSize fileSize = reader.size();
    // A picture turned by its EXIF data is decoded first and turned after.
    const bool turned = fileSize.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    const QSize needed = turned ? neededSize.transposed() : neededSize;
    if (fileSize.isValid() && needed.isValid() && !needed.isEmpty()
        && (fileSize.width() > needed.width() || fileSize.height() > needed.height())) {
        const QSize scaled = fileSize.scaled(needed, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(scaled);
    }
    picture.image = reader.read();
    if (picture.image.isNull()) {
        picture.errorString = reader.errorString();
        return picture;
    }
    picture.originalSize = !fileSize.isValid() ? picture.image.size() : turned ? fileSize.transposed() : fileSize;
    return picture;
}
