// SPDX-License-Identifier: MIT
#include "ui/mainwindow/appicon.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

const QColor bindingRed(0xd6, 0x32, 0x2b);
const QColor bindingDark(0x9e, 0x1f, 0x1a);
const QColor ringGrey(0x4a, 0x4a, 0x4a);
const QColor pageWhite(0xff, 0xff, 0xff);
const QColor pageEdge(0x8c, 0x8c, 0x8c);
const QColor cellGrey(0xd9, 0xd9, 0xd9);
const QColor shadow(0, 0, 0, 60);

constexpr std::array iconSizes { 16, 24, 32, 48, 64, 128, 256 };

// 16 and 24 px are laid out pixel by pixel: a scaled vector page turns into a
// grey smudge there, while whole-pixel blocks keep the strip, the rings and the
// red day apart.
void paint16(QPainter &painter)
{
    painter.fillRect(2, 3, 14, 13, shadow);
    painter.fillRect(0, 2, 15, 13, pageEdge);
    painter.fillRect(1, 3, 13, 11, pageWhite);
    painter.fillRect(0, 2, 15, 4, bindingRed);
    painter.fillRect(0, 5, 15, 1, bindingDark);
    for (int x : { 3, 10 })
        painter.fillRect(x, 0, 2, 4, ringGrey);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            painter.fillRect(2 + col * 4, 8 + row * 3, 3, 2, cellGrey);
    painter.fillRect(6, 10, 3, 3, bindingRed);
    painter.fillRect(7, 11, 1, 1, pageWhite);
}

void paint24(QPainter &painter)
{
    painter.fillRect(3, 5, 20, 18, shadow);
    painter.fillRect(1, 3, 21, 19, pageEdge);
    painter.fillRect(2, 4, 19, 17, pageWhite);
    painter.fillRect(1, 3, 21, 6, bindingRed);
    painter.fillRect(1, 8, 21, 1, bindingDark);
    for (int x : { 6, 15 }) {
        painter.fillRect(x, 1, 3, 5, ringGrey);
        painter.fillRect(x + 1, 1, 1, 4, QColor(0x8a, 0x8a, 0x8a));
    }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            painter.fillRect(4 + col * 4, 11 + row * 3, 3, 2, cellGrey);
    // the holiday: a ring of whole pixels in the gaps around one cell
    painter.fillRect(12, 13, 3, 1, bindingRed);
    painter.fillRect(12, 16, 3, 1, bindingRed);
    painter.fillRect(11, 14, 1, 2, bindingRed);
    painter.fillRect(15, 14, 1, 2, bindingRed);
}

// Larger sizes: the same page drawn on a 256-unit canvas and scaled.
void paintVectorIcon(QPainter &painter, int size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);
    // outlines keep at least a device pixel, or they fade away at 32 px
    const qreal pixel = 256.0 / size;

    const QRectF page(18, 38, 212, 196);
    const qreal radius = 22;
    QPainterPath pageShape;
    pageShape.addRoundedRect(page, radius, radius);

    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawPath(pageShape.translated(8, 10));

    painter.setBrush(pageWhite);
    painter.drawPath(pageShape);

    // the binding strip is the page's top, clipped to its rounded corners
    painter.save();
    painter.setClipPath(pageShape);
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), 66), bindingRed);
    painter.fillRect(QRectF(page.left(), page.top() + 60, page.width(), 8), bindingDark);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(pageEdge, qMax(6.0, pixel)));
    painter.drawPath(pageShape);

    // two rings standing out of holes in the strip
    for (qreal x : { 74.0, 174.0 }) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(bindingDark);
        painter.drawEllipse(QPointF(x, 78), 13, 13);
        painter.setBrush(ringGrey);
        painter.drawRoundedRect(QRectF(x - 11, 12, 22, 70), 11, 11);
        painter.setBrush(QColor(0xa0, 0xa0, 0xa0));
        painter.drawRoundedRect(QRectF(x - 5, 20, 6, 48), 3, 3);
    }

    // the month: four columns, three weeks
    const qreal cellW = 36, cellH = 28, gap = 10;
    const qreal gridLeft = page.center().x() - (4 * cellW + 3 * gap) / 2;
    const qreal gridTop = 124;
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            painter.setBrush(col == 0 ? QColor(0xf2, 0xc4, 0xc1) : cellGrey);
            painter.drawRoundedRect(
                QRectF(gridLeft + col * (cellW + gap), gridTop + row * (cellH + gap), cellW, cellH), 5, 5);
        }

    // the marked holiday: a red circle drawn over one day
    const QRectF marked(gridLeft + 2 * (cellW + gap), gridTop + 1 * (cellH + gap), cellW, cellH);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(bindingRed, qMax(9.0, 1.6 * pixel)));
    painter.drawEllipse(marked.center(), 28, 25);
}

} // namespace

QPixmap appIconPixmap(int size)
{
    if (size <= 0)
        return {};
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (size == 16)
        paint16(painter);
    else if (size == 24)
        paint24(painter);
    else
        paintVectorIcon(painter, size);
    return pixmap;
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : iconSizes)
        icon.addPixmap(appIconPixmap(size));
    return icon;
}
