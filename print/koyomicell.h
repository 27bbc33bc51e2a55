// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsgroups.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>

class DrawingSurface;
struct KoyomiDay;

// The old calendar's items of a day cell, in the order they are kept when a
// grid has no room for them all: the solar term longest, 旧暦 the shortest.
enum class KoyomiItem { SolarTerm, Moon, Rokuyo, Zassetsu, Kyureki };
inline constexpr int KoyomiItemCount = 5;

// "二十四節気", "月の満ち欠け", "六曜", "雑節", "旧暦".
QString koyomiItemName(KoyomiItem item);
bool isShown(const KoyomiShown &shown, KoyomiItem item);
// What a cell writes for the item on the day: "大安", "11/24", "冬至",
// "土用入り・土用の丑", "満月"; empty where the day has none.
QString koyomiItemText(const KoyomiDay &day, KoyomiItem item);

// The old calendar's size on paper: this share of the memo font's, but never
// below the least size.
inline constexpr double KoyomiMemoShare = 0.75;
inline constexpr double KoyomiLeastPoints = 5;
// The old calendar's size in the month view, and its least size there in pixels.
inline constexpr double KoyomiScreenPoints = 7.5;
inline constexpr double KoyomiLeastPixels = 9;

// The face the old calendar is written in, on screen, in the preview and on paper.
QString koyomiFontName();
// The one colour of the old calendar's items (another month's days on paper
// take the light grey of their memo lines).
QColor koyomiColour();

// A circle that the items keep clear of: its centre, radius and how far its
// stroke reaches either side.
struct KoyomiCircle
{
    QPointF centre;
    double radius = 0;
};

// One grid's day cell as the old calendar sees it, the same for every cell
// of the grid, in the cell's own units from its top-left corner: its size,
// the margin kept inside its edges, the widest day number's line, the top of
// the memo lines that some day of the grid writes (the height when none),
// and the holiday circles that reach into it from the cells around; `circle`
// is the cell's own, where its day has one.
struct KoyomiCellShape
{
    double width = 0;
    double height = 0;
    double inset = 0;
    QRectF number;
    double memoTop = 0;
    QList<KoyomiCircle> circles;
    std::optional<KoyomiCircle> circle;
};

// Where an item stands in every cell of the grid: a line box, the text set
// against its right or left end.
struct KoyomiSlot
{
    bool shown = false;
    QRectF box;
    bool alignRight = true;

    bool operator==(const KoyomiSlot &other) const = default;
};

// The old calendar's places for one grid: one set for the cells without a
// holiday circle, one for those with. Everything on that fits is in a slot of
// both; `dropped` names the items that are on but have no room at the least
// size, for the whole grid.
struct KoyomiGridLayout
{
    using Places = std::array<KoyomiSlot, KoyomiItemCount>;
    double fontSize = 0; // points, in the units the shape was measured in
    double lineHeight = 0;
    Places places {};
    Places circledPlaces {};
    QList<KoyomiItem> dropped;

    bool operator==(const KoyomiGridLayout &other) const = default;
    bool any() const;
    const KoyomiSlot &slot(KoyomiItem item, bool circled = false) const
    {
        return (circled ? circledPlaces : places)[static_cast<std::size_t>(item)];
    }
    // The items it shows: the settings' items without the dropped ones.
    KoyomiShown shown() const;
    // "旧暦と雑節" for the dropped items; empty when none is.
    QString droppedText() const;
};

// Lays out the items that are on for the days of one grid: the largest size
// from `preferredPoints` down to `leastPoints` at which every item that some
// day of the grid has finds one place in the cell that meets neither the
// number, a circle, the memo lines nor another item; where none does, items
// are left out in the order 旧暦, 雑節, 六曜, the moon and the size is tried
// again from the top. The measures are the surface's at those sizes.
// `circledDays` are the days of `days` that have their holiday circle: the
// circled cells make room for what those days have.
KoyomiGridLayout layoutKoyomiGrid(DrawingSurface &surface, const KoyomiCellShape &shape,
    std::span<const KoyomiDay> days, std::span<const KoyomiDay> circledDays, const KoyomiShown &shown,
    double preferredPoints, double leastPoints);

// Writes a day's items into its cell at (left, top): the layout's places
// times `scale` and its font size times `scale` (the preview's reduction; 1
// on paper and on screen). The moon is a small drawn disc, its name written
// over it in no ink, so that a PDF's text holds it.
// `circled`: the day has its holiday circle.
void drawKoyomiCell(DrawingSurface &surface, const KoyomiGridLayout &layout, double left, double top, double scale,
    const KoyomiDay &day, bool circled, const QColor &colour);

// The lines a print command writes on standard error, each once: an item
// left out of a layout, a period the old calendar does not reach.
class KoyomiNotes
{
public:
    void add(const QString &line)
    {
        if (!m_lines.contains(line))
            m_lines << line;
    }
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The note for a print whose grids reach days the old calendar does not know.
QString koyomiOutOfRangeNote();
// The note for items a layout leaves out: "旧暦と雑節" on "画像&&3×4".
QString koyomiDroppedNote(const QString &items, int layout);
