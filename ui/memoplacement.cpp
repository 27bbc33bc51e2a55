// SPDX-License-Identifier: MIT
#include "memoplacement.h"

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
} // namespace

QPoint memoDialogPosition(const QRect &screenPixels, const QRect &availablePixels, const QPoint &cellTopLeftPixels,
    int cellHeightTwips, const QSize &dialogSizeTwips, double twipsPerPixelX, double twipsPerPixelY)
{
    // Edges as the window system counts them: right and bottom lie just
    // outside the rectangle.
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

    int left = roundTwips(cellTopLeftPixels.x() * twipsPerPixelX);
    if (left + dialogSizeTwips.width() > rightLimit * twipsPerPixelX)
        left = twipsInside(rightLimit * twipsPerPixelX - dialogSizeTwips.width());

    int top = roundTwips(cellTopLeftPixels.y() * twipsPerPixelY + cellHeightTwips);
    if (top + dialogSizeTwips.height() > bottomLimit * twipsPerPixelY)
        top = twipsInside(bottomLimit * twipsPerPixelY - dialogSizeTwips.height());

    return QPoint(left, top);
}
