// SPDX-License-Identifier: MIT
#include "print/picturecache.h"

#include <QFileInfo>

PictureCache::PictureCache(const QSize &largest) : m_largest(largest) { }

PictureCache::Entry &PictureCache::entryFor(const QString &path)
{
    const QFileInfo info(path);
    const qint64 fileSize = info.exists() ? info.size() : -1;
    const QDateTime modified = info.lastModified();
    Entry &entry = m_entries[path];
    if (entry.fileSize != fileSize || entry.modified != modified || fileSize < 0) {
        entry = Entry();
        entry.fileSize = fileSize;
        entry.modified = modified;
        entry.originalSize = readPictureSize(path, &entry.errorString);
    }
    return entry;
}

QSize PictureCache::pictureSize(const QString &path, QString *errorString)
{
    const Entry &entry = entryFor(path);
    if (errorString)
        *errorString = entry.errorString;
    return entry.originalSize;
}

LoadedPicture PictureCache::picture(const QString &path, const QSize &neededSize)
{
    Entry &entry = entryFor(path);
    if (!entry.decodeTried && entry.originalSize.isValid()) {
        entry.decodeTried = true;
        ++m_decodes;
        LoadedPicture loaded = loadPicture(path, m_largest);
        entry.decoded = loaded.image;
        entry.errorString = loaded.errorString;
    }
    if (entry.decoded.isNull())
        return { QImage(), entry.originalSize, entry.errorString };
    const QSize whole = entry.decoded.size();
    if (!neededSize.isValid() || (whole.width() <= neededSize.width() && whole.height() <= neededSize.height()))
        return { entry.decoded, entry.originalSize, QString() };
    const QSize fitted = whole.scaled(neededSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (entry.scaled.size() != fitted)
        entry.scaled = entry.decoded.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return { entry.scaled, entry.originalSize, QString() };
}
