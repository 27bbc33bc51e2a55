// SPDX-License-Identifier: MIT
// Any bytes as a month picture, read the way the page and the picture window
// read it: no fault, no more memory than the page needs, and a picture that
// loads is never much larger than asked for.
#include "fuzz/fuzzsupport.h"
#include "print/pictureloader.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char *argv[] = { name, nullptr };
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static FuzzFile file(QStringLiteral("picture.jpg"));
    const QString &path = file.write(fuzzBytes(data, size));

    QString reason;
    const QSize size0 = readPictureSize(path, &reason);
    const QSize needed(size > 0 ? 1 + data[0] * 8 : 300, size > 1 ? 1 + data[1] * 8 : 200);
    const LoadedPicture picture = loadPicture(path, needed);
    if (!picture.isNull()) {
        // A JPEG may stay at its decoder's eighth, at most a quarter above.
        FUZZ_CHECK(picture.image.width() <= needed.width() * 5 / 4 + 1
            && picture.image.height() <= needed.height() * 5 / 4 + 1);
        FUZZ_CHECK(!picture.originalSize.isEmpty());
    }
    (void)size0;
    return 0;
}
