// SPDX-License-Identifier: MIT
#include "ui/mainwindow/appicon.h"

#include <QImage>
#include <QtTest>

class TestAppIcon : public QObject
{
    Q_OBJECT

private:
    static bool isRed(QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

    static bool isWhite(QRgb pixel) { return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240; }

    static QPoint at(int size, int x256, int y256) { return { size * x256 / 256, size * y256 / 256 }; }

private slots:
    void pixmapsHaveTheSizeAskedFor_data();
    void pixmapsHaveTheSizeAskedFor();
    void pageHasStripWhitePageAndRedDay_data();
    void pageHasStripWhitePageAndRedDay();
    void iconOffersEveryDesktopSize();
    void noSizeGivesNullPixmap();
};

void TestAppIcon::pixmapsHaveTheSizeAskedFor_data()
{
    QTest::addColumn<int>("size");
    for (int size : { 16, 24, 32, 48, 64, 128, 256 })
        QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
    QTest::newRow("20 px, not in the icon") << 20;
}

void TestAppIcon::pixmapsHaveTheSizeAskedFor()
{
    QFETCH(int, size);
    const QPixmap pixmap = appIconPixmap(size);
    QCOMPARE(pixmap.size(), QSize(size, size));
    QVERIFY(pixmap.hasAlphaChannel());
}

void TestAppIcon::pageHasStripWhitePageAndRedDay_data()
{
    pixmapsHaveTheSizeAskedFor_data();
}

// Checks the design survives at every size: transparent corner, red binding
// between the rings, white page below it, and a red holiday mark in the grid.
void TestAppIcon::pageHasStripWhitePageAndRedDay()
{
    QFETCH(int, size);
    const QImage image = appIconPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);

    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, 0)), 0);

    const QRgb strip = image.pixel(at(size, 124, 70));
    QVERIFY2(isRed(strip), qPrintable(QColor(strip).name()));

    const QRgb page = image.pixel(at(size, 124, 118));
    QVERIFY2(isWhite(page) && qAlpha(page) == 255, qPrintable(QColor(page).name(QColor::HexArgb)));

    int redBelowStrip = 0;
    for (int y = size * 115 / 256; y < size; ++y)
        for (int x = 0; x < size; ++x)
            redBelowStrip += isRed(image.pixel(x, y)) ? 1 : 0;
    QVERIFY2(redBelowStrip >= 4, qPrintable(QString::number(redBelowStrip)));
}

void TestAppIcon::iconOffersEveryDesktopSize()
{
    const QIcon icon = appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : { 16, 24, 32, 48, 64, 128, 256 })
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    // the 16 px entry is the hand-laid one, not a scaled-down large one
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
        appIconPixmap(16).toImage().convertToFormat(QImage::Format_ARGB32));
}

void TestAppIcon::noSizeGivesNullPixmap()
{
    QVERIFY(appIconPixmap(0).isNull());
    QVERIFY(appIconPixmap(-5).isNull());
}

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
