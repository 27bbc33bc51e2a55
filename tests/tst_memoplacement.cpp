// SPDX-License-Identifier: MIT
#include "ui/geometry/memoplacement.h"

#include <QTest>

#include <cmath>

class TestMemoPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placement_data();
    void placement();
    void framePlacement_data();
    void framePlacement();
};

void TestMemoPlacement::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestMemoPlacement::placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QPoint>("expected");

    const QRect full(0, 0, 1920, 1080);
    // The dialog is 4800 x 1400 twips, the cell 735 twips high.
    QTest::newRow("plain: below the cell") << full << full << QPoint(100, 200) << 15.0 << QPoint(1500, 3735);
    QTest::newRow("no panel, right edge of the screen")
        << full << full << QPoint(1800, 200) << 15.0 << QPoint(1920 * 15 - 4800, 3735);
    QTest::newRow("no panel, just fits at the right")
        << full << full << QPoint(1600, 200) << 15.0 << QPoint(24000, 3735);
    QTest::newRow("right panel: meets its left edge")
        << full << QRect(0, 0, 1860, 1080) << QPoint(1700, 200) << 15.0 << QPoint(1860 * 15 - 4800, 3735);
    QTest::newRow("right panel, cell clear of it")
        << full << QRect(0, 0, 1860, 1080) << QPoint(100, 200) << 15.0 << QPoint(1500, 3735);
    QTest::newRow("bottom panel: covers the cell")
        << full << QRect(0, 0, 1920, 1040) << QPoint(100, 990) << 15.0 << QPoint(1500, 1040 * 15 - 1400);
    QTest::newRow("no panel, bottom edge of the screen")
        << full << full << QPoint(100, 990) << 15.0 << QPoint(1500, 1080 * 15 - 1400);
    QTest::newRow("top panel changes nothing")
        << full << QRect(0, 40, 1920, 1040) << QPoint(100, 990) << 15.0 << QPoint(1500, 1080 * 15 - 1400);
    QTest::newRow("left panel changes nothing")
        << full << QRect(70, 0, 1850, 1080) << QPoint(1800, 200) << 15.0 << QPoint(1920 * 15 - 4800, 3735);
    QTest::newRow("panels right and bottom")
        << full << QRect(0, 0, 1860, 1040) << QPoint(1800, 990) << 15.0 << QPoint(1860 * 15 - 4800, 1040 * 15 - 1400);
    QTest::newRow("never moved right: cell off the left edge")
        << full << full << QPoint(-30, 200) << 15.0 << QPoint(-450, 3735);
    QTest::newRow("never moved down: cell above the top edge")
        << full << full << QPoint(100, -100) << 15.0 << QPoint(1500, -1500 + 735);
    QTest::newRow("no available area reported")
        << full << QRect() << QPoint(1800, 990) << 15.0 << QPoint(1920 * 15 - 4800, 1080 * 15 - 1400);
    QTest::newRow("second screen to the right")
        << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 984) << QPoint(3150, 900) << 15.0
        << QPoint(3200 * 15 - 4800, 984 * 15 - 1400);
    // The limit, 1861 px, is 13957.5 twips: the window's left edge keeps to the twip inside.
    QTest::newRow("192 dpi: right clamp between two twips")
        << full << QRect(0, 0, 1861, 1080) << QPoint(1800, 200) << 7.5 << QPoint(9157, 200 * 15 / 2 + 735);
    QTest::newRow("192 dpi: 7.5 twips per pixel")
        << full << QRect(0, 0, 1920, 1041) << QPoint(101, 1000) << 7.5 << QPoint(758, 1041 * 15 / 2 - 1400);
}

void TestMemoPlacement::placement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QPoint, cell);
    QFETCH(double, twipsPerPixel);
    QFETCH(QPoint, expected);
    const QSize dialog(4800, 1400);
    const QPoint at = memoDialogPosition(screen, available, cell, 735, dialog, twipsPerPixel, twipsPerPixel);
    QCOMPARE(at, expected);

    const QRect limits = available.isValid() ? available : screen;
    QVERIFY(at.x() + dialog.width() <= (limits.x() + limits.width()) * twipsPerPixel);
    QVERIFY(at.y() + dialog.height() <= (limits.y() + limits.height()) * twipsPerPixel);
    QVERIFY(at.x() <= std::lround(cell.x() * twipsPerPixel));
    QVERIFY(at.y() <= std::lround(cell.y() * twipsPerPixel + 735));
}

void TestMemoPlacement::framePlacement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QRect>("expected");

    // The main window near the bottom right of a 1280 x 1024 screen: cells 34
    // and 41 of March 2026, a 307 x 61 dialog in a 1, 20, 1, 1 frame.
    const QRect screen(0, 0, 1280, 1024);
    const QMargins thin(1, 20, 1, 1);
    QTest::newRow("fits below its cell, moved left to the edge")
        << screen << QPoint(1195, 888) << thin << 15.0 << QRect(971, 937, 309, 82);
    QTest::newRow("bottom row: meets the right and bottom edges")
        << screen << QPoint(1195, 940) << thin << 15.0 << QRect(971, 942, 309, 82);
    QTest::newRow("no frame at all") << screen << QPoint(1195, 940) << QMargins() << 15.0 << QRect(973, 963, 307, 61);
    // A larger guessed frame no longer fits below the cell and covers it.
    QTest::newRow("a guess taller than the frame")
        << screen << QPoint(1195, 888) << QMargins(4, 24, 4, 4) << 15.0 << QRect(965, 935, 315, 89);
    QTest::newRow("clear of both edges") << screen << QPoint(185, 190) << thin << 15.0 << QRect(185, 239, 309, 82);
    QTest::newRow("192 dpi") << QRect(0, 0, 1920, 1080) << QPoint(101, 500) << QMargins(2, 40, 2, 2) << 7.5
                             << QRect(101, 598, 618, 164);
}

void TestMemoPlacement::framePlacement()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, cell);
    QFETCH(QMargins, margins);
    QFETCH(double, twipsPerPixel);
    QFETCH(QRect, expected);
    const QSize client = QSize(307, 61) * (15.0 / twipsPerPixel);
    const QRect frame = memoDialogFrame(screen, screen, cell, 735, client, margins, twipsPerPixel, twipsPerPixel);
    QCOMPARE(frame, expected);
    QCOMPARE(frame.size(), client.grownBy(margins));
    QVERIFY(frame.right() <= screen.right());
    QVERIFY(frame.bottom() <= screen.bottom());
    QVERIFY(frame.left() <= cell.x());
    QVERIFY(frame.top() <= cell.y() + std::lround(735 / twipsPerPixel));
}

QTEST_GUILESS_MAIN(TestMemoPlacement)
#include "tst_memoplacement.moc"
