// SPDX-License-Identifier: MIT
#include "print/koyomicell.h"

#include "koyomi/koyomi.h"
#include "print/drawingsurface.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {
struct Interval
{
    double from;
    double to;
    double length() const { return to - from; }
};

// Takes [from, to] out of every interval.
void subtract(QList<Interval> &intervals, double from, double to)
{
    QList<Interval> left;
    for (const Interval &interval : intervals) {
        if (to <= interval.from || from >= interval.to) {
            left << interval;
            continue;
        }
        if (from > interval.from)
            left << Interval { interval.from, from };
        if (to < interval.to)
            left << Interval { to, interval.to };
    }
    intervals = left;
}

// The stroke of a circle, and the clearance around it, over the band from y0
// to y1: where the band meets the ring. Inside the ring the band stays free
// where the whole band is inside.
void subtractCircle(QList<Interval> &intervals, const KoyomiCircle &circle, double clearance, double y0, double y1)
{
    const double outer = circle.radius + clearance;
    const double inner = circle.radius - clearance;
    const double cy = circle.centre.y();
    if (y1 <= cy - outer || y0 >= cy + outer)
        return;
    const double nearest = cy >= y0 && cy <= y1 ? 0 : std::min(std::abs(y0 - cy), std::abs(y1 - cy));
    const double farthest = std::max(std::abs(y0 - cy), std::abs(y1 - cy));
    const double outerHalf = std::sqrt(std::max(0.0, outer * outer - nearest * nearest));
    const double cx = circle.centre.x();
    if (inner > 0 && farthest < inner) {
        const double innerHalf = std::sqrt(inner * inner - farthest * farthest);
        subtract(intervals, cx - outerHalf, cx - innerHalf);
        subtract(intervals, cx + innerHalf, cx + outerHalf);
    } else {
        subtract(intervals, cx - outerHalf, cx + outerHalf);
    }
}

struct Placer
{
    const KoyomiCellShape &shape;
    bool circled;
    double lineHeight;
    double gap;
    QList<QRectF> taken;

    QList<Interval> freeIn(double y0, double y1) const
    {
        QList<Interval> intervals { { shape.inset, shape.width - shape.inset } };
        const QRectF number = shape.number.adjusted(-gap, -gap, gap, gap);
        if (y1 > number.top() && y0 < number.bottom())
            subtract(intervals, number.left(), number.right());
        // The stroke is thin: half the gap keeps clear of it.
        for (const KoyomiCircle &circle : shape.circles)
            subtractCircle(intervals, circle, gap / 2, y0, y1);
        if (circled && shape.circle)
            subtractCircle(intervals, *shape.circle, gap / 2, y0, y1);
        for (const QRectF &box : taken) {
            if (y1 > box.top() - gap && y0 < box.bottom() + gap)
                subtract(intervals, box.left() - gap, box.right() + gap);
        }
        return intervals;
    }

    // The line tops worth trying, in the order an item prefers them: from
    // the cell's top down, from just under the number down, and from the memo
    // lines up.
    QList<double> lineTops() const
    {
        QList<double> tops;
        const double bottom = shape.memoTop - gap;
        const double top = shape.inset / 2;
        for (double y = top; y + lineHeight <= bottom; y += lineHeight)
            tops << y;
        for (double y = shape.number.bottom() + gap; y + lineHeight <= bottom; y += lineHeight)
            tops << y;
        for (double y = bottom - lineHeight; y >= top; y -= lineHeight)
            tops << y;
        return tops;
    }

    std::optional<KoyomiSlot> place(double width, bool preferLeft)
    {
        for (const double y : lineTops()) {
            QList<Interval> intervals = freeIn(y, y + lineHeight);
            if (!preferLeft)
                std::reverse(intervals.begin(), intervals.end());
            for (const Interval &interval : intervals) {
                // A text that fits exactly fits: a millionth of a unit is rounding.
                if (interval.length() + 1e-6 < width)
                    continue;
                // Set against the cell's nearer side: right of the middle to
                // the right, left of it to the left.
                const bool right = !preferLeft && interval.to > shape.width / 2;
                KoyomiSlot slot;
                slot.shown = true;
                slot.alignRight = right;
                slot.box = right ? QRectF(interval.to - width, y, width, lineHeight)
                                 : QRectF(interval.from, y, width, lineHeight);
                taken << slot.box;
                return slot;
            }
        }
        return std::nullopt;
    }
};

constexpr std::array<KoyomiItem, KoyomiItemCount> placingOrder { KoyomiItem::Moon, KoyomiItem::Rokuyo,
    KoyomiItem::Kyureki, KoyomiItem::SolarTerm, KoyomiItem::Zassetsu };
constexpr std::array<KoyomiItem, KoyomiItemCount - 1> droppingOrder { KoyomiItem::Kyureki, KoyomiItem::Zassetsu,
    KoyomiItem::Rokuyo, KoyomiItem::Moon };

void setKoyomiFont(DrawingSurface &surface, double points)
{
    surface.setFontName(koyomiFontName());
    surface.setFontSize(points);
    surface.setFontBold(false);
    surface.setFontItalic(false);
}

// The widest text of each item over the days, at the surface's font; 0 for
// an item no day has or that is off.
std::array<double, KoyomiItemCount> widestTexts(
    DrawingSurface &surface, std::span<const KoyomiDay> days, const QList<KoyomiItem> &items)
{
    std::array<double, KoyomiItemCount> widths {};
    for (const KoyomiItem item : items) {
        QStringList seen;
        double widest = 0;
        for (const KoyomiDay &day : days) {
            const QString text = koyomiItemText(day, item);
            if (text.isEmpty() || seen.contains(text))
                continue;
            seen << text;
            widest = std::max(widest, surface.textWidth(text));
        }
        widths[static_cast<std::size_t>(item)] = widest;
    }
    return widths;
}

using Widths = std::array<double, KoyomiItemCount>;

// The first places that hold every item some day has with those widths: in
// the customary order (the moon at the top left, 六曜 and 旧暦 at the top
// right), else the widest first, which packs tighter.
std::optional<KoyomiGridLayout::Places> placeAll(
    const KoyomiCellShape &shape, bool circled, double lineHeight, const QList<KoyomiItem> &items, const Widths &widths)
{
    QList<KoyomiItem> customary;
    for (const KoyomiItem item : placingOrder)
        if (items.contains(item) && widths[static_cast<std::size_t>(item)] > 0)
            customary << item;
    QList<KoyomiItem> widestFirst = customary;
    std::stable_sort(widestFirst.begin(), widestFirst.end(), [&](KoyomiItem a, KoyomiItem b) {
        return widths[static_cast<std::size_t>(a)] > widths[static_cast<std::size_t>(b)];
    });
    for (const QList<KoyomiItem> &order : { customary, widestFirst }) {
        Placer placer { shape, circled, lineHeight, lineHeight * 0.15, {} };
        KoyomiGridLayout::Places places {};
        bool all = true;
        for (const KoyomiItem item : order) {
            const auto slot = placer.place(widths[static_cast<std::size_t>(item)], item == KoyomiItem::Moon);
            if (!slot) {
                all = false;
                break;
            }
            places[static_cast<std::size_t>(item)] = *slot;
        }
        if (all)
            return places;
    }
    return std::nullopt;
}

std::optional<KoyomiGridLayout> tryLayout(DrawingSurface &surface, const KoyomiCellShape &shape,
    std::span<const KoyomiDay> days, std::span<const KoyomiDay> circledDays, const QList<KoyomiItem> &items,
    double points)
{
    setKoyomiFont(surface, points);
    KoyomiGridLayout layout;
    layout.fontSize = points;
    layout.lineHeight = surface.textHeight(QStringLiteral("大安"));
    const auto plain = placeAll(shape, false, layout.lineHeight, items, widestTexts(surface, days, items));
    if (!plain)
        return std::nullopt;
    layout.places = *plain;
    layout.circledPlaces = *plain;
    if (shape.circle) {
        // Inside the circle only what the circled days write needs room: an
        // item that none of them has leaves it to the others.
        const auto circled = placeAll(shape, true, layout.lineHeight, items, widestTexts(surface, circledDays, items));
        if (!circled)
            return std::nullopt;
        layout.circledPlaces = *circled;
    }
    return layout;
}
} // namespace

QString koyomiItemName(KoyomiItem item)
{
    switch (item) {
    case KoyomiItem::SolarTerm:
        return QStringLiteral("二十四節気");
    case KoyomiItem::Moon:
        return QStringLiteral("月の満ち欠け");
    case KoyomiItem::Rokuyo:
        return QStringLiteral("六曜");
    case KoyomiItem::Zassetsu:
        return QStringLiteral("雑節");
    case KoyomiItem::Kyureki:
        return QStringLiteral("旧暦");
    }
    return {};
}

bool isShown(const KoyomiShown &shown, KoyomiItem item)
{
    switch (item) {
    case KoyomiItem::SolarTerm:
        return shown.sekki;
    case KoyomiItem::Moon:
        return shown.moon;
    case KoyomiItem::Rokuyo:
        return shown.rokuyo;
    case KoyomiItem::Zassetsu:
        return shown.zassetsu;
    case KoyomiItem::Kyureki:
        return shown.kyureki;
    }
    return false;
}

QString koyomiItemText(const KoyomiDay &day, KoyomiItem item)
{
    if (!day.known)
        return {};
    switch (item) {
    case KoyomiItem::SolarTerm:
        return solarTermName(day.solarTerm);
    case KoyomiItem::Moon:
        return moonPhaseName(day.moonPhase);
    case KoyomiItem::Rokuyo:
        return rokuyoName(day.rokuyo);
    case KoyomiItem::Zassetsu:
        return zassetsuText(day.zassetsu);
    case KoyomiItem::Kyureki:
        return shortKyurekiText(day);
    }
    return {};
}

QString koyomiFontName()
{
    return QStringLiteral("ＭＳ Ｐゴシック");
}

QColor koyomiColour()
{
    return QColor(64, 64, 64);
}

bool KoyomiGridLayout::any() const
{
    return std::any_of(places.begin(), places.end(), [](const KoyomiSlot &slot) { return slot.shown; });
}

KoyomiShown KoyomiGridLayout::shown() const
{
    return { slot(KoyomiItem::Rokuyo).shown, slot(KoyomiItem::Kyureki).shown, slot(KoyomiItem::SolarTerm).shown,
        slot(KoyomiItem::Zassetsu).shown, slot(KoyomiItem::Moon).shown };
}

QString KoyomiGridLayout::droppedText() const
{
    QStringList names;
    for (const KoyomiItem item : dropped)
        names << koyomiItemName(item);
    return names.join(QStringLiteral("と"));
}

KoyomiGridLayout layoutKoyomiGrid(DrawingSurface &surface, const KoyomiCellShape &shape,
    std::span<const KoyomiDay> days, std::span<const KoyomiDay> circledDays, const KoyomiShown &shown,
    double preferredPoints, double leastPoints)
{
    QList<KoyomiItem> items;
    for (int i = 0; i < KoyomiItemCount; ++i)
        if (isShown(shown, static_cast<KoyomiItem>(i)))
            items << static_cast<KoyomiItem>(i);
    const double largest = std::max(preferredPoints, leastPoints);
    QList<KoyomiItem> dropped;
    while (!items.isEmpty()) {
        // From the largest size down by a twelfth at a time; the least size last.
        for (double points = largest;; points = std::max(leastPoints, points * 11 / 12)) {
            if (auto layout = tryLayout(surface, shape, days, circledDays, items, points)) {
                layout->dropped = dropped;
                return *layout;
            }
            if (points <= leastPoints)
                break;
        }
        const auto next = std::find_if(
            droppingOrder.begin(), droppingOrder.end(), [&](KoyomiItem item) { return items.contains(item); });
        const KoyomiItem leaving = next != droppingOrder.end() ? *next : items.first();
        items.removeOne(leaving);
        dropped << leaving;
    }
    KoyomiGridLayout none;
    none.fontSize = leastPoints;
    none.dropped = dropped;
    return none;
}

void drawKoyomiCell(DrawingSurface &surface, const KoyomiGridLayout &layout, double left, double top, double scale,
    const KoyomiDay &day, bool circled, const QColor &colour)
{
    if (!day.known || !layout.any())
        return;
    setKoyomiFont(surface, layout.fontSize * scale);
    for (int i = 0; i < KoyomiItemCount; ++i) {
        const auto item = static_cast<KoyomiItem>(i);
        const KoyomiSlot &slot = layout.slot(item, circled);
        const QString text = koyomiItemText(day, item);
        if (!slot.shown || text.isEmpty())
            continue;
        const QRectF box(left + slot.box.left() * scale, top + slot.box.top() * scale, slot.box.width() * scale,
            slot.box.height() * scale);
        if (item == KoyomiItem::Moon) {
            // New dark, full light, the first quarter lit on the right and the
            // last on the left; a ring around it either way.
            const QPointF centre = box.center();
            const double radius = 0.36 * box.height();
            constexpr double pi = std::numbers::pi;
            const QColor light(255, 255, 255);
            surface.fillSector(centre.x(), centre.y(), radius, day.moonPhase == 0 ? colour : light, 0, 2 * pi);
            if (day.moonPhase == 1)
                surface.fillSector(centre.x(), centre.y(), radius, colour, pi / 2, pi);
            else if (day.moonPhase == 3)
                surface.fillSector(centre.x(), centre.y(), radius, colour, -pi / 2, pi);
            surface.circle(centre.x(), centre.y(), radius, colour, 0, 2 * pi);
            // The name, in no ink, where the disc is.
            surface.setForeColor(QColor(0, 0, 0, 0));
            surface.setCurrentX(box.left());
            surface.setCurrentY(box.top());
            surface.print(text);
            continue;
        }
        surface.setForeColor(colour);
        surface.setCurrentX(slot.alignRight ? box.right() - surface.textWidth(text) : box.left());
        surface.setCurrentY(box.top());
        surface.print(text);
    }
}

QString koyomiOutOfRangeNote()
{
    return QStringLiteral(
        "piko: 旧暦・六曜・二十四節気・雑節・月の満ち欠けは1900年1月1日から2199年12月31日までの日にだけ"
        "印刷します。この期間にはその外の日があります。");
}

QString koyomiDroppedNote(const QString &items, int layout)
{
    static const QStringList layouts { QStringLiteral("画像&Single"), QStringLiteral("画像&Double"),
        QStringLiteral("画像&3×4") };
    return QStringLiteral("piko: %1は、レイアウト「%2」の日付欄に入る場所がないため印刷しません。")
        .arg(items, layouts.value(layout, QString::number(layout)));
}
