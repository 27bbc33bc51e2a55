// SPDX-License-Identifier: MIT
#include "print/pictureloader.h"
#include "tests/hostilepictures.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void hostilePictureGivesAReason_data() { HostilePictures::addRows(); }
    void hostilePictureGivesAReason();
    void contentDecidesOverExtension_data();
    void contentDecidesOverExtension();
    void decodedAtTheNeededSize();
    void decodedAtTheDecodersScaleJustAbove_data();
    void decodedAtTheDecodersScaleJustAbove();
    void headerUnderstatingItsSize();
    void largePngLoadsAtTheNeededSize();
};

void TestPictureLoader::hostilePictureGivesAReason()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString path = HostilePictures::write(QDir(dir.path()), fileName, contents);

    // The size the page asks for, then the whole picture as the window's holder would.
    for (const QSize &needed : { QSize(1200, 800), QSize() }) {
        const LoadedPicture picture = loadPicture(path, needed);
        QVERIFY(picture.isNull());
        QVERIFY2(!picture.errorString.isEmpty(), qPrintable(path));
    }
    QString reason;
    const QSize size = readPictureSize(path, &reason);
    // A bomb may tell its claimed size; it must still never load.
    if (!size.isValid())
        QVERIFY(!reason.isEmpty());
}

void TestPictureLoader::contentDecidesOverExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG named .jpg") << QStringLiteral("photo.jpg") << QByteArray("PNG");
    QTest::newRow("JPEG named .bmp") << QStringLiteral("photo.bmp") << QByteArray("JPEG");
    QTest::newRow("BMP without extension") << QStringLiteral("photo") << QByteArray("BMP");
}

void TestPictureLoader::contentDecidesOverExtension()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QVERIFY(image.save(path, format.constData()));
    const LoadedPicture picture = loadPicture(path, QSize(30, 30));
    QVERIFY2(!picture.isNull(), qPrintable(picture.errorString));
    QCOMPARE(picture.originalSize, QSize(60, 30));
    QCOMPARE(picture.image.size(), QSize(30, 15));
    QCOMPARE(readPictureSize(path), QSize(60, 30));
}

void TestPictureLoader::decodedAtTheNeededSize()
{
    // 8000 x 6000 pixels would take 192 MB decoded whole; the page gets only what it asks for.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.jpg"));
    {
        QImage image(8000, 6000, QImage::Format_Grayscale8);
        image.fill(128);
        QVERIFY(image.save(path, "JPEG", 50));
    }
    const LoadedPicture picture = loadPicture(path, QSize(1000, 1000));
    QVERIFY2(!picture.isNull(), qPrintable(picture.errorString));
    QCOMPARE(picture.originalSize, QSize(8000, 6000));
    QVERIFY(picture.image.width() <= 1000 && picture.image.height() <= 1000);
}

void TestPictureLoader::decodedAtTheDecodersScaleJustAbove_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("needed");
    QTest::addColumn<QSize>("decoded");
    // 3/8 of 800 x 600 is 300 x 225, a little above what is needed: kept as decoded.
    QTest::newRow("JPEG, an eighth just above") << QByteArray("JPEG") << QSize(268, 201) << QSize(300, 225);
    // An eighth that meets the need exactly.
    QTest::newRow("JPEG, an eighth exactly") << QByteArray("JPEG") << QSize(200, 150) << QSize(200, 150);
    // The next eighth up (200 x 150) is far above 101 across: scaled down to the need.
    QTest::newRow("JPEG, the eighth far above") << QByteArray("JPEG") << QSize(101, 76) << QSize(101, 76);
    QTest::newRow("PNG") << QByteArray("PNG") << QSize(268, 201) << QSize(268, 201);
}

void TestPictureLoader::decodedAtTheDecodersScaleJustAbove()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, needed);
    QFETCH(QSize, decoded);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo"));
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, format.constData()));
    const LoadedPicture picture = loadPicture(path, needed);
    QVERIFY2(!picture.isNull(), qPrintable(picture.errorString));
    QCOMPARE(picture.originalSize, QSize(800, 600));
    QCOMPARE(picture.image.size(), decoded);
}

void TestPictureLoader::headerUnderstatingItsSize()
{
    // Found by fuzzing: a GIF whose header says 0 x 4 pixels and whose frame
    // decodes to 2045 x 4. Its size is the decoded one, and the page gets no
    // more pixels than it asked for.
    static const unsigned char gif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0xfd, 0x07, 0x04, 0x00, 0xf0, 0x00, 0x00,
        0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0xcf, 0x00, 0x04, 0x00, 0x00, 0x02 };
    QTemporaryDir dir;
    const QString path = HostilePictures::write(QDir(dir.path()), QStringLiteral("understated.gif"),
        QByteArray(reinterpret_cast<const char *>(gif), sizeof gif));
    if (!QImageReader::supportedImageFormats().contains("gif"))
        QSKIP("no GIF reader");
    const QSize size = readPictureSize(path);
    const LoadedPicture picture = loadPicture(path, QSize(569, 585));
    if (picture.isNull()) {
        QVERIFY(!picture.errorString.isEmpty());
        return;
    }
    QCOMPARE(picture.originalSize, size);
    QVERIFY(!size.isEmpty());
    QVERIFY2(picture.image.width() <= 569 && picture.image.height() <= 585,
        qPrintable(QStringLiteral("%1x%2").arg(picture.image.width()).arg(picture.image.height())));
}

void TestPictureLoader::largePngLoadsAtTheNeededSize()
{
    // PNG is decoded whole before it is scaled: a 48-megapixel picture still
    // fits what one picture may take, and the page gets only what it asks for.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.png"));
    {
        QImage image(8000, 6000, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 200));
        QVERIFY(image.save(path, "PNG"));
    }
    const LoadedPicture picture = loadPicture(path, QSize(1000, 1000));
    QVERIFY2(!picture.isNull(), qPrintable(picture.errorString));
    QCOMPARE(picture.originalSize, QSize(8000, 6000));
    QCOMPARE(picture.image.size(), QSize(1000, 750));
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
