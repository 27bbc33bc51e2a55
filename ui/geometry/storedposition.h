// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a top-level window's frame stands: the twips it was stored with and
// the pixels it was put at. Twips and pixels are kept side by side, so that a
// window left where it was put stores back the very twips it was read with,
// whatever the rounding between the two.
class StoredPosition
{
public:
    // The first-run place, until one is read.
    StoredPosition() = default;
    // A stored value far beyond any desktop only has to stay far off.
    static StoredPosition fromStored(double leftTwips, double topTwips, double perPixelX, double perPixelY);

    double leftTwips() const { return m_leftTwips; }
    double topTwips() const { return m_topTwips; }
    QPoint pixels() const { return m_pixels; }

    // The same place while the caption strip (the outer width, the caption
    // high) shows on one of the screens' available areas far enough to be
    // taken with the mouse. Else the frame is moved into the primary area, as
    // little as it must, and the twips follow the new place. Without a
    // primary area (an empty rectangle) the place stays.
    StoredPosition broughtOnto(const QList<QRect> &availableAreas, const QRect &primaryArea, const QSize &outer,
        int caption, double perPixelX, double perPixelY) const;
    // The window now stands at these pixels: along an axis where it has not
    // moved it keeps its twips.
    StoredPosition movedTo(const QPoint &pixels, double perPixelX, double perPixelY) const;

    bool operator==(const StoredPosition &) const = default;

private:
    StoredPosition(double leftTwips, double topTwips, const QPoint &pixels);

    double m_leftTwips = 100;
    double m_topTwips = 100;
    QPoint m_pixels;
};
