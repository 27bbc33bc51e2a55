// SPDX-License-Identifier: MIT
#include "ui/geometry/twipsscale.h"

#include <cmath>

namespace TwipsScale {

double perPixel(double logicalDpi)
{
    return 1440.0 / (logicalDpi > 0 ? logicalDpi : 96.0);
}

int toPixels(double twips, double twipsPerPixel)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

QRect toPixels(const QRect &twips, double perPixelX, double perPixelY)
{
    const int x = toPixels(twips.x(), perPixelX);
    const int y = toPixels(twips.y(), perPixelY);
    return QRect(
        x, y, toPixels(twips.x() + twips.width(), perPixelX) - x, toPixels(twips.y() + twips.height(), perPixelY) - y);
}

QSize toPixels(const QSize &twips, double perPixelX, double perPixelY)
{
    return QSize(toPixels(twips.width(), perPixelX), toPixels(twips.height(), perPixelY));
}

} // namespace TwipsScale
