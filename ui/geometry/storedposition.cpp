// SPDX-License-Identifier: MIT
#include "ui/geometry/storedposition.h"

#include "ui/geometry/twipsscale.h"

#include <algorithm>
#include <cmath>

StoredPosition::StoredPosition(double leftTwips, double topTwips, const QPoint &pixels)
    : m_leftTwips(leftTwips), m_topTwips(topTwips), m_pixels(pixels)
{
}

StoredPosition StoredPosition::fromStored(double leftTwips, double topTwips, double perPixelX, double perPixelY)
{
    const auto sane = [](double twips) { return std::clamp(twips, -1e7, 1e7); };
    return StoredPosition(leftTwips, topTwips,
        QPoint(TwipsScale::toPixels(sane(leftTwips), perPixelX), TwipsScale::toPixels(sane(topTwips), perPixelY)));
}

StoredPosition StoredPosition::broughtOnto(const QList<QRect> &availableAreas, const QRect &primaryArea,
    const QSize &outer, int caption, double perPixelX, double perPixelY) const
{
    const QRect captionStrip(m_pixels, QSize(outer.width(), caption));
    const int enough = std::min(outer.width(), 64);
    for (const QRect &area : availableAreas) {
        const QRect shown = captionStrip.intersected(area);
        if (shown.width() >= enough && shown.height() >= caption / 2)
            return *this;
    }
    if (primaryArea.isEmpty())
        return *this;
    const auto clampInto = [](int value, int low, int length, int size) {
        return std::clamp(value, low, std::max(low, low + length - size));
    };
    const QPoint reachable(clampInto(m_pixels.x(), primaryArea.left(), primaryArea.width(), outer.width()),
        clampInto(m_pixels.y(), primaryArea.top(), primaryArea.height(), outer.height()));
    if (reachable == m_pixels)
        return *this;
    return StoredPosition(std::round(reachable.x() * perPixelX), std::round(reachable.y() * perPixelY), reachable);
}

StoredPosition StoredPosition::movedTo(const QPoint &pixels, double perPixelX, double perPixelY) const
{
    StoredPosition moved(m_leftTwips, m_topTwips, pixels);
    if (pixels.x() != m_pixels.x())
        moved.m_leftTwips = std::round(pixels.x() * perPixelX);
    if (pixels.y() != m_pixels.y())
        moved.m_topTwips = std::round(pixels.y() * perPixelY);
    return moved;
}
