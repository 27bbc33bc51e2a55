// SPDX-License-Identifier: MIT
#include "ui/common/twips.h"

#include "ui/geometry/twipsscale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
const QScreen *screenOf(const QWidget *widget)
{
    if (widget && widget->screen())
        return widget->screen();
    return QGuiApplication::primaryScreen();
}
} // namespace

namespace Twips {

double perPixelX(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return TwipsScale::perPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
}

double perPixelY(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return TwipsScale::perPixel(screen ? screen->logicalDotsPerInchY() : 96.0);
}

int toPixelsX(double twips, const QWidget *widget)
{
    return TwipsScale::toPixels(twips, perPixelX(widget));
}

int toPixelsY(double twips, const QWidget *widget)
{
    return TwipsScale::toPixels(twips, perPixelY(widget));
}

QRect toPixels(int left, int top, int width, int height, const QWidget *widget)
{
    return TwipsScale::toPixels(QRect(left, top, width, height), perPixelX(widget), perPixelY(widget));
}

QSize toPixels(QSize twips, const QWidget *widget)
{
    return TwipsScale::toPixels(twips, perPixelX(widget), perPixelY(widget));
}

} // namespace Twips
