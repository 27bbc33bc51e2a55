// SPDX-License-Identifier: MIT
#pragma once

#include "print/pictureloader.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

// Month pictures for a window that draws the same page again and again (the
// page setup's preview): a file is decoded once, to fit within the largest
// size a drawing can ask for, and kept by its path, size and modification
// time, so a file changed on disk is read again at the next drawing. A
// drawing at another size gets the kept picture scaled.
class PictureCache
{
public:
    // largest: no drawing asks for more (the screen's size in pixels); an
    // invalid size keeps pictures whole.
    explicit PictureCache(const QSize &largest);

    // As readPictureSize() and loadPicture() give them.
    QSize pictureSize(const QString &path, QString *errorString = nullptr);
    LoadedPicture picture(const QString &path, const QSize &neededSize);

    // How many times a file was decoded.
    int decodes() const { return m_decodes; }

private:
    struct Entry
    {
        qint64 fileSize = -1;
        QDateTime modified;
        QSize originalSize;
        QString errorString;
        bool decodeTried = false;
        QImage decoded;
        // The last size asked for, scaled from decoded.
        QImage scaled;
    };
    Entry &entryFor(const QString &path);

    QSize m_largest;
    QHash<QString, Entry> m_entries;
    int m_decodes = 0;
};
