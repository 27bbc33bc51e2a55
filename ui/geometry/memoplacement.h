// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the day memo window goes, in screen twips: its top-left corner on the
// day cell's bottom-left corner, moved left or up only as far as it must to
// stay inside the right and bottom limits. The limits are the screen's edges
// unless a desktop panel on the right or at the bottom takes part of it, which
// the available geometry shows. Rectangles and the cell's corner in pixels.
QPoint memoDialogPosition(const QRect &screenPixels, const QRect &availablePixels, const QPoint &cellTopLeftPixels,
    int cellHeightTwips, const QSize &dialogSizeTwips, double twipsPerPixelX, double twipsPerPixelY);

// The same place for a window of the given client size in a frame with the
// given margins, all in pixels: the rectangle its frame takes on the screen.
// The client area then lies inside it by the margins.
QRect memoDialogFrame(const QRect &screenPixels, const QRect &availablePixels, const QPoint &cellTopLeftPixels,
    int cellHeightTwips, const QSize &clientPixels, const QMargins &framePixels, double twipsPerPixelX,
    double twipsPerPixelY);
