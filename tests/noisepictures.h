// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>

// Gives every month a picture of noise, written into the folder: no PDF can
// squeeze noise, so the printed calendar outgrows a small disk.
inline bool giveNoisePicturesTo(CalendarModel &model, const QDir &folder)
{
    QRandomGenerator noise(15);
    for (int i = 0; i < CalendarModel::MonthCount; ++i) {
        QImage image(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, noise.generate() | 0xff000000u);
        const QString path = folder.filePath(QStringLiteral("month%1.png").arg(i));
        if (!image.save(path))
            return false;
        model.month(i).pictureFile = path;
    }
    return true;
}
