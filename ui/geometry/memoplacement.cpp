// SPDX-License-Identifier: MIT
#include "ui/geometry/memoplacement.h"

#include <algorithm>
#include <cmath>

namespace {
int roundTwips(double twips)
{
    return static_cast<int>(std::lround(twips));
}

// A limit that falls between two twips keeps the window on the inner one.
int twipsInside(double twips)
{
    return static_cast<int>(std::floor(twips));
}

// The right and bottom limits in pixels, as the window system counts edges:
// just outside the rectangle.
QPoint rightAndBottomLimits(const QRect &screenPixels, const QRect &availablePixels)
{
    int rightLimit = screenPixels.x() + screenPixels.width();
    int bottomLimit = screenPixels.y() + screenPixels.height();
    if (availablePixels.isValid()) {
        const int availableRight = availablePixels.x() + availablePixels.width();
        const int availableBottom = availablePixels.y() + availablePixels.height();
        if (availableBottom < bottomLimit)
            bottomLimit = availableBottom;
        if (availableRight < rightLimit)
            rightLimit = availableRight;
    }
    return QPoint(rightLimit, bottomLimit);
}
} // namespace

QPoint memoDialogPosition(const QRect &screenPixels, const QRect &availablePixels, const QPoint &cellTopLeftPixels,
    int cellHeightTwips, const QSize &dialogSizeTwips, double twipsPerPixelX, double twipsPerPixelY)
{
    const QPoint limits = rightAndBottomLimits(screenPixels, availablePixels);
    const int rightLimit = limits.x();
    const int bottomLimit = limits.y();

    int left = roundTwips(cellTopLeftPixels.x() * twipsPerPixelX);
    if (left + dialogSizeTwips.width() > rightLimit * twipsPerPixelX)
        left = twipsInside(rightLimit * twipsPerPixelX - dialogSizeTwips.width());

    int top = roundTwips(cellTopLeftPixels.y() * twipsPerPixelY + cellHeightTwips);
    if (top + dialogSizeTwips.height() > bottomLimit * twipsPerPixelY)
        top = twipsInside(bottomLimit * twipsPerPixelY - dialogSizeTwips.height());

    return QPoint(left, top);
}

QRect memoDialogFrame(const QRect &screenPixels, const QRect &availablePixels, const QPoint &cellTopLeftPixels,
    int cellHeightTwips, const QSize &clientPixels, const QMargins &framePixels, double twipsPerPixelX,
    double twipsPerPixelY)
{
    const QSize outer = clientPixels.grownBy(framePixels);
    const QSize outerTwips(roundTwips(outer.width() * twipsPerPixelX), roundTwips(outer.height() * twipsPerPixelY));
    const QPoint twips = memoDialogPosition(
        screenPixels, availablePixels, cellTopLeftPixels, cellHeightTwips, outerTwips, twipsPerPixelX, twipsPerPixelY);
    // Back in pixels, a window that meets a limit still stays inside it.
    const QPoint limits = rightAndBottomLimits(screenPixels, availablePixels);
    const int left = static_cast<int>(std::lround(twips.x() / twipsPerPixelX));
    const int top = static_cast<int>(std::lround(twips.y() / twipsPerPixelY));
    return QRect(QPoint(std::min(left, limits.x() - outer.width()), std::min(top, limits.y() - outer.height())), outer);
}
