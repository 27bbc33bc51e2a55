// SPDX-License-Identifier: MIT
#include "ui/common/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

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
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double perPixelY(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int toPixelsX(double twips, const QWidget *widget)
{
    return static_cast<int>(std::lround(twips / perPixelX(widget)));
}

int toPixelsY(double twips, const QWidget *widget)
{
    return static_cast<int>(std::lround(twips / perPixelY(widget)));
}

QRect toPixels(int left, int top, int width, int height, const QWidget *widget)
{
    const int x = toPixelsX(left, widget);
    const int y = toPixelsY(top, widget);
    // Edges are rounded, not sizes, so neighbouring controls keep their gaps.
    return QRect(x, y, toPixelsX(left + width, widget) - x, toPixelsY(top + height, widget) - y);
}

QSize toPixels(QSize twips, const QWidget *widget)
{
    return QSize(toPixelsX(twips.width(), widget), toPixelsY(twips.height(), widget));
}

} // namespace Twips
