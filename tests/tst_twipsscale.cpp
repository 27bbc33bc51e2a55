// SPDX-License-Identifier: MIT
#include "ui/geometry/twipsscale.h"

#include <QTest>

class TestTwipsScale : public QObject
{
    Q_OBJECT

private slots:
    void perPixel_data();
    void perPixel();
    void edgesAreRounded_data();
    void edgesAreRounded();
};

void TestTwipsScale::perPixel_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("twips");
    QTest::newRow("96 dpi") << 96.0 << 15.0;
    QTest::newRow("120 dpi") << 120.0 << 12.0;
    QTest::newRow("192 dpi") << 192.0 << 7.5;
    QTest::newRow("no dpi reported") << 0.0 << 15.0;
    QTest::newRow("negative dpi") << -96.0 << 15.0;
}

void TestTwipsScale::perPixel()
{
    QFETCH(double, dpi);
    QFETCH(double, twips);
    QCOMPARE(TwipsScale::perPixel(dpi), twips);
}

void TestTwipsScale::edgesAreRounded_data()
{
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<double>("perPixel");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("whole pixels") << QRect(150, 300, 1500, 450) << 15.0 << QRect(10, 20, 100, 30);
    // 0.53 and 1.47 pixels: both edges round to 1, so the width is 0 where the
    // width alone would round to 1.
    QTest::newRow("edges, not the size") << QRect(8, 0, 14, 15) << 15.0 << QRect(1, 0, 0, 1);
    QTest::newRow("just below a half") << QRect(112, 0, 225, 15) << 15.0 << QRect(7, 0, 15, 1);
    QTest::newRow("192 dpi") << QRect(1080, 60, 2115, 270) << 7.5 << QRect(144, 8, 282, 36);
}

void TestTwipsScale::edgesAreRounded()
{
    QFETCH(QRect, twips);
    QFETCH(double, perPixel);
    QFETCH(QRect, pixels);
    const QRect rect = TwipsScale::toPixels(twips, perPixel, perPixel);
    QCOMPARE(rect, pixels);
    // Two controls side by side in twips stay side by side in pixels.
    const QRect right(twips.x() + twips.width(), twips.y(), twips.width(), twips.height());
    QCOMPARE(TwipsScale::toPixels(right, perPixel, perPixel).x(), rect.x() + rect.width());
    QCOMPARE(TwipsScale::toPixels(twips.size(), perPixel, perPixel),
        QSize(TwipsScale::toPixels(twips.width(), perPixel), TwipsScale::toPixels(twips.height(), perPixel)));
}

QTEST_GUILESS_MAIN(TestTwipsScale)
#include "tst_twipsscale.moc"
