// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

class DrawingSurface;
struct FontSpec;
struct KoyomiDay;
struct KoyomiShown;

// A day cell as the old calendar's lines see it, in surface units: its inner
// edges, the day number's right and bottom edges, and the top of the memo
// lines in use (the cell's bottom when none is).
struct KoyomiCellArea
{
    double left = 0;
    double right = 0;
    double top = 0;
    double numberRight = 0;
    double numberBottom = 0;
    double bottom = 0;
};

// The share of the memo font's size that the old calendar's lines take.
inline constexpr double koyomiFontShare = 0.75;

// Writes the old calendar's small lines right-aligned into the cell: the 六曜
// and old date at the top right beside the number (on two lines where one is
// too wide), else under the number (split likewise), then the solar term on the next free
// line. A line that has no room is left out, so nothing covers the number or
// the memo lines. `font` is the memo font; its size is multiplied by `scale`
// and koyomiFontShare.
void drawKoyomiLines(DrawingSurface &surface, const KoyomiDay &day, const KoyomiShown &shown, const FontSpec &font,
    double scale, const QColor &colour, const KoyomiCellArea &area);
