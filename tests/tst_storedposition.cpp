// SPDX-License-Identifier: MIT
// A window's stored position: read, brought onto a screen, moved, stored back.
#include "ui/geometry/storedposition.h"

#include <QTest>

class TestStoredPosition : public QObject
{
    Q_OBJECT

private slots:
    void fromStored_data();
    void fromStored();
    void broughtOnto_data();
    void broughtOnto();
    void movedTo_data();
    void movedTo();
};

namespace {
// A screen with a desktop panel along its bottom, and one to its right.
const QRect primary(0, 0, 1280, 1000);
const QRect second(1280, 0, 1920, 1080);
const QSize outer(500, 424);
const int caption = 24;
} // namespace

void TestStoredPosition::fromStored_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("perPixel");
    QTest::addColumn<QPoint>("pixels");
    QTest::newRow("whole pixels") << 1500.0 << 3000.0 << 15.0 << QPoint(100, 200);
    QTest::newRow("between pixels") << 1507.0 << 1508.0 << 15.0 << QPoint(100, 101);
    QTest::newRow("at 120 dpi") << 1500.0 << 3000.0 << 12.0 << QPoint(125, 250);
    QTest::newRow("far beyond any desktop") << 1e30 << -1e30 << 15.0 << QPoint(666667, -666667);
}

void TestStoredPosition::fromStored()
{
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, perPixel);
    QFETCH(QPoint, pixels);
    const StoredPosition position = StoredPosition::fromStored(left, top, perPixel, perPixel);
    QCOMPARE(position.pixels(), pixels);
    QCOMPARE(position.leftTwips(), left);
    QCOMPARE(position.topTwips(), top);
}

void TestStoredPosition::broughtOnto_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("primaryArea");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("perPixel");
    // Where the frame then stands, and the twips it stores.
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<QPointF>("twips");

    const QList<QRect> one { primary };
    const QList<QRect> two { primary, second };
    QTest::newRow("on the screen") << one << primary << outer << 1500.0 << 3005.0 << 15.0 << QPoint(100, 200)
                                   << QPointF(1500, 3005);
    // Only the caption's left end shows: it can still be taken with the mouse.
    QTest::newRow("caption reachable on the right")
        << one << primary << outer << 1216.0 * 15 << 3005.0 << 15.0 << QPoint(1216, 200) << QPointF(18240, 3005);
    QTest::newRow("caption a pixel short on the right")
        << one << primary << outer << 1217.0 * 15 << 3005.0 << 15.0 << QPoint(780, 200) << QPointF(11700, 3000);
    QTest::newRow("caption reachable on the left")
        << one << primary << outer << -436.0 * 15 << 3000.0 << 15.0 << QPoint(-436, 200) << QPointF(-6540, 3000);
    QTest::newRow("caption a pixel short on the left")
        << one << primary << outer << -437.0 * 15 << 3000.0 << 15.0 << QPoint(0, 200) << QPointF(0, 3000);
    QTest::newRow("half the caption above the screen")
        << one << primary << outer << 1500.0 << -12.0 * 15 << 15.0 << QPoint(100, -12) << QPointF(1500, -180);
    QTest::newRow("caption above the screen")
        << one << primary << outer << 1500.0 << -13.0 * 15 << 15.0 << QPoint(100, 0) << QPointF(1500, 0);
    QTest::newRow("caption under the desktop panel")
        << one << primary << outer << 1500.0 << 989.0 * 15 << 15.0 << QPoint(100, 576) << QPointF(1500, 8640);
    QTest::newRow("far below") << one << primary << outer << 1500.0 << 1e30 << 15.0 << QPoint(100, 576)
                               << QPointF(1500, 8640);
    QTest::newRow("far below and right") << one << primary << outer << 1e9 << 1e9 << 15.0 << QPoint(780, 576)
                                         << QPointF(11700, 8640);
    QTest::newRow("typed by hand") << one << primary << outer << -99999.0 << -99999.0 << 15.0 << QPoint(0, 0)
                                   << QPointF(0, 0);
    QTest::newRow("on the second screen")
        << two << primary << outer << 2000.0 * 15 << 3000.0 << 15.0 << QPoint(2000, 200) << QPointF(30000, 3000);
    QTest::newRow("the second screen removed")
        << one << primary << outer << 2000.0 * 15 << 3000.0 << 15.0 << QPoint(780, 200) << QPointF(11700, 3000);
    QTest::newRow("a removed monitor at 120 dpi")
        << one << primary << outer << 1e9 << 3000.0 << 12.0 << QPoint(780, 250) << QPointF(9360, 3000);
    QTest::newRow("larger than the screen")
        << one << primary << QSize(1500, 1100) << 1e9 << 1e9 << 15.0 << QPoint(0, 0) << QPointF(0, 0);
    QTest::newRow("no screen at all") << QList<QRect>() << QRect() << outer << 1e9 << 3000.0 << 15.0
                                      << QPoint(666667, 200) << QPointF(1e9, 3000);
}

void TestStoredPosition::broughtOnto()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, primaryArea);
    QFETCH(QSize, size);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, perPixel);
    QFETCH(QPoint, pixels);
    QFETCH(QPointF, twips);
    const StoredPosition position = StoredPosition::fromStored(left, top, perPixel, perPixel)
                                        .broughtOnto(areas, primaryArea, size, caption, perPixel, perPixel);
    QCOMPARE(position.pixels(), pixels);
    QCOMPARE(position.leftTwips(), twips.x());
    QCOMPARE(position.topTwips(), twips.y());
}

void TestStoredPosition::movedTo_data()
{
    QTest::addColumn<double>("perPixel");
    QTest::addColumn<QPoint>("now");
    QTest::addColumn<QPointF>("twips");
    // Read from 1507 and 3008 twips: pixel 100 and 201 at 15 a pixel, 126
    // and 251 at 12.
    QTest::newRow("unmoved") << 15.0 << QPoint(100, 201) << QPointF(1507, 3008);
    QTest::newRow("unmoved at 120 dpi") << 12.0 << QPoint(126, 251) << QPointF(1507, 3008);
    QTest::newRow("moved right") << 15.0 << QPoint(150, 201) << QPointF(2250, 3008);
    QTest::newRow("moved up") << 15.0 << QPoint(100, 200) << QPointF(1507, 3000);
    QTest::newRow("moved both ways at 120 dpi") << 12.0 << QPoint(125, 250) << QPointF(1500, 3000);
}

void TestStoredPosition::movedTo()
{
    QFETCH(double, perPixel);
    QFETCH(QPoint, now);
    QFETCH(QPointF, twips);
    const StoredPosition moved
        = StoredPosition::fromStored(1507, 3008, perPixel, perPixel).movedTo(now, perPixel, perPixel);
    QCOMPARE(moved.pixels(), now);
    QCOMPARE(moved.leftTwips(), twips.x());
    QCOMPARE(moved.topTwips(), twips.y());
}

QTEST_GUILESS_MAIN(TestStoredPosition)
#include "tst_storedposition.moc"
