// SPDX-License-Identifier: MIT
#pragma once

#include "koyomi/koyomi.h"
#include "print/koyomicell.h"
#include "tests/recordingsurface.h"

#include <QDate>
#include <QMap>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <cmath>

// Checks of the old calendar's texts on a recorded page, by the rule that
// holds them: no box meets another text's box or a circle's stroke, none is
// under the least size, and an item shows on every day that has it or on none.
namespace KoyomiChecks {

inline QRectF textBox(const RecordingSurface::Operation &op)
{
    return QRectF(op.x, op.y, RecordingSurface::widthOf(op.text, op.fontSize), RecordingSurface::heightOf(op.fontSize));
}

inline bool isKoyomi(const RecordingSurface::Operation &op)
{
    return op.kind == RecordingSurface::Kind::Text && op.fontName == koyomiFontName();
}

// Whether a circle's stroke passes through the box: some point of the box is
// nearer the centre than the radius and some farther.
inline bool meetsRing(const QRectF &box, const QPointF &centre, double radius)
{
    const double nearX = std::clamp(centre.x(), box.left(), box.right());
    const double nearY = std::clamp(centre.y(), box.top(), box.bottom());
    const double nearest = std::hypot(nearX - centre.x(), nearY - centre.y());
    double farthest = 0;
    for (const QPointF &corner : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() })
        farthest = std::max(farthest, std::hypot(corner.x() - centre.x(), corner.y() - centre.y()));
    return nearest <= radius && radius <= farthest;
}

// Boxes that touch at an edge do not meet.
inline bool meets(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

inline QStringList faults(const RecordingSurface &surface, double leastPoints)
{
    QStringList found;
    QList<RecordingSurface::Operation> koyomi;
    QList<RecordingSurface::Operation> others;
    for (const auto &op : surface.of(RecordingSurface::Kind::Text)) {
        if (isKoyomi(op))
            koyomi << op;
        else if (!op.text.trimmed().isEmpty())
            others << op;
    }
    const auto name = [](const RecordingSurface::Operation &op) {
        return QStringLiteral("%1@%2,%3").arg(op.text).arg(op.x).arg(op.y);
    };
    for (qsizetype i = 0; i < koyomi.size(); ++i) {
        const QRectF box = textBox(koyomi[i]);
        if (koyomi[i].fontSize < leastPoints - 1e-9)
            found << name(koyomi[i]) + QStringLiteral(" is %1 pt").arg(koyomi[i].fontSize);
        for (const auto &other : others)
            if (meets(box, textBox(other)))
                found << name(koyomi[i]) + QStringLiteral(" meets ") + name(other);
        for (qsizetype j = i + 1; j < koyomi.size(); ++j)
            if (meets(box, textBox(koyomi[j])))
                found << name(koyomi[i]) + QStringLiteral(" meets ") + name(koyomi[j]);
        for (const auto &circle : surface.of(RecordingSurface::Kind::Circle))
            if (circle.colour == QColor(255, 0, 0) && meetsRing(box, QPointF(circle.x, circle.y), circle.radius))
                found << name(koyomi[i]) + QStringLiteral(" meets a circle");
    }
    return found;
}

// For each item, "all" where every day that has it shows it once, "none"
// where no day does, and the texts missing or extra otherwise.
inline QMap<KoyomiItem, QString> presence(
    const RecordingSurface &surface, const KoyomiCalendar &calendar, const QList<QDate> &days)
{
    QStringList drawn;
    for (const auto &op : surface.of(RecordingSurface::Kind::Text))
        if (isKoyomi(op))
            drawn << op.text;
    QMap<KoyomiItem, QString> result;
    for (int i = 0; i < KoyomiItemCount; ++i) {
        const auto item = static_cast<KoyomiItem>(i);
        QStringList expected;
        for (const QDate &day : days) {
            const QString text = koyomiItemText(calendar.dayOf(day), item);
            if (!text.isEmpty())
                expected << text;
        }
        QStringList vocabulary = expected;
        vocabulary.removeDuplicates();
        QStringList shown;
        for (const QString &text : drawn)
            if (vocabulary.contains(text))
                shown << text;
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        if (shown.isEmpty())
            result[item] = QStringLiteral("none");
        else if (shown == expected)
            result[item] = QStringLiteral("all");
        else
            result[item] = QStringLiteral("%1 of %2").arg(shown.size()).arg(expected.size());
    }
    return result;
}
// Where a circled cell sets two items in the other top-to-bottom order than
// the plain cells do: one line each, "六曜 under 旧暦".
inline QStringList swappedOrder(
    const QList<QMap<KoyomiItem, double>> &circledTops, const QMap<KoyomiItem, double> &plainTops)
{
    QStringList found;
    for (const auto &tops : circledTops)
        for (auto a = tops.begin(); a != tops.end(); ++a)
            for (auto b = tops.begin(); b != tops.end(); ++b)
                if (plainTops.contains(a.key()) && plainTops.contains(b.key())
                    && plainTops[a.key()] < plainTops[b.key()] - 1e-6 && a.value() > b.value() + 1e-6)
                    found << koyomiItemName(a.key()) + QStringLiteral(" under ") + koyomiItemName(b.key());
    return found;
}

} // namespace KoyomiChecks
