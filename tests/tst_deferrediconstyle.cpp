// SPDX-License-Identifier: MIT
#include "ui/common/deferrediconstyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

#include <memory>

class TestDeferredIconStyle : public QObject
{
    Q_OBJECT

private slots:
    void iconsAreTheBaseStyles_data();
    void iconsAreTheBaseStyles();
    void paintedLikeTheBaseStylesIcon();
};

void TestDeferredIconStyle::iconsAreTheBaseStyles_data()
{
    QTest::addColumn<int>("pixmap");
    QTest::addColumn<int>("size");
    QTest::newRow("extension arrow, 8") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 8;
    QTest::newRow("extension arrow, 16") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 16;
    QTest::newRow("extension arrow, 32") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 32;
    QTest::newRow("extension arrow, 20 (scaled)") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 20;
    QTest::newRow("another icon") << int(QStyle::SP_MessageBoxWarning) << 32;
}

void TestDeferredIconStyle::iconsAreTheBaseStyles()
{
    QFETCH(int, pixmap);
    QFETCH(int, size);
    const auto which = static_cast<QStyle::StandardPixmap>(pixmap);
    DeferredIconStyle style(QStringLiteral("fusion"));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    const QIcon icon = style.standardIcon(which);
    const QIcon expected = base->standardIcon(which);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), expected.availableSizes());
    QCOMPARE(icon.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
    for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Active })
        QCOMPARE(icon.pixmap(QSize(size, size), mode).toImage(), expected.pixmap(QSize(size, size), mode).toImage());
}

void TestDeferredIconStyle::paintedLikeTheBaseStylesIcon()
{
    DeferredIconStyle style(QStringLiteral("fusion"));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    const auto draw = [](const QIcon &icon) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
        return image;
    };
    const QImage drawn = draw(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    QCOMPARE(drawn, draw(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)));
    QVERIFY(drawn != draw(QIcon()));
}

QTEST_MAIN(TestDeferredIconStyle)
#include "tst_deferrediconstyle.moc"
