// SPDX-License-Identifier: MIT
#include "print/picturecache.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A picture of one colour; the format follows the file's suffix.
void writePicture(const QString &path, const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
        && std::abs(a.blue() - b.blue()) < 12;
}
} // namespace

class TestPictureCache : public QObject
{
    Q_OBJECT

private slots:
    void decodedOnceForEveryDrawingSize();
    void changedFileIsReadAgain_data();
    void changedFileIsReadAgain();
    void vanishedFileIsReportedAtTheNextDrawing();
};

void TestPictureCache::decodedOnceForEveryDrawingSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    writePicture(path, QSize(1600, 1200), Qt::darkGreen);
    PictureCache cache(QSize(800, 800));
    QCOMPARE(cache.pictureSize(path), QSize(1600, 1200));
    for (const QSize &needed : { QSize(400, 300), QSize(200, 200), QSize(400, 300), QSize(2000, 2000) }) {
        const LoadedPicture picture = cache.picture(path, needed);
        QVERIFY2(!picture.isNull(), qPrintable(picture.errorString));
        QCOMPARE(picture.originalSize, QSize(1600, 1200));
        // Within what was asked for, and within the largest size, in the picture's shape.
        QVERIFY(picture.image.width() <= needed.width() && picture.image.height() <= needed.height());
        QVERIFY(picture.image.width() <= 800 * 5 / 4);
        QCOMPARE(picture.image.width() * 3, picture.image.height() * 4);
    }
    QCOMPARE(cache.picture(path, QSize(400, 300)).image.size(), QSize(400, 300));
    QCOMPARE(cache.decodes(), 1);
}

void TestPictureCache::changedFileIsReadAgain_data()
{
    QTest::addColumn<QSize>("newSize");
    QTest::addColumn<bool>("sameFileSize");
    QTest::newRow("another picture of another shape") << QSize(300, 400) << false;
    // A bitmap's length follows its size alone: only the time tells.
    QTest::newRow("same size, newer time") << QSize(600, 300) << true;
}

void TestPictureCache::changedFileIsReadAgain()
{
    QFETCH(QSize, newSize);
    QFETCH(bool, sameFileSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.bmp"));
    writePicture(path, QSize(600, 300), Qt::red);
    PictureCache cache(QSize(1000, 1000));
    QVERIFY(near(cache.picture(path, QSize(300, 300)).image.pixelColor(10, 10), Qt::red));
    const qint64 bytes = QFileInfo(path).size();

    writePicture(path, newSize, Qt::blue);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(QFileInfo(path).size() == bytes, sameFileSize);

    QCOMPARE(cache.pictureSize(path), newSize);
    const LoadedPicture picture = cache.picture(path, QSize(300, 300));
    QVERIFY(near(picture.image.pixelColor(10, 10), Qt::blue));
    QCOMPARE(picture.originalSize, newSize);
    QCOMPARE(cache.decodes(), 2);
}

void TestPictureCache::vanishedFileIsReportedAtTheNextDrawing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    writePicture(path, QSize(400, 300), Qt::gray);
    PictureCache cache(QSize(1000, 1000));
    QVERIFY(!cache.picture(path, QSize(200, 150)).isNull());
    QVERIFY(QFile::remove(path));
    QString reason;
    QVERIFY(!cache.pictureSize(path, &reason).isValid());
    QVERIFY(!reason.isEmpty());
    const LoadedPicture picture = cache.picture(path, QSize(200, 150));
    QVERIFY(picture.isNull());
    QVERIFY(!picture.errorString.isEmpty());
}

QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
