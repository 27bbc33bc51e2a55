// SPDX-License-Identifier: MIT
#include "print/koyomicell.h"

#include "core/calendarmodel.h"
#include "koyomi/koyomi.h"
#include "koyomi/koyomishown.h"
#include "print/drawingsurface.h"

#include <QList>
#include <QStringList>

namespace {
struct Place
{
    double top;
    double left;
    bool beside; // beside the number rather than under it
};
} // namespace

void drawKoyomiLines(DrawingSurface &surface, const KoyomiDay &day, const KoyomiShown &shown, const FontSpec &font,
    double scale, const QColor &colour, const KoyomiCellArea &area)
{
    if (!day.known || !shown.any())
        return;
    surface.setFontName(font.name);
    surface.setFontSize(font.size * koyomiFontShare * scale);
    surface.setFontBold(false);
    surface.setFontItalic(false);
    surface.setForeColor(colour);

    // The lines there is room for: beside the number down to its bottom,
    // then across the cell down to the memo lines.
    const double height = surface.textHeight(QStringLiteral("大安"));
    QList<Place> places;
    double y = area.top;
    for (; y + height <= std::min(area.numberBottom, area.bottom); y += height)
        places.append({ y, area.numberRight, true });
    for (y = std::max(y, area.numberBottom); y + height <= area.bottom; y += height)
        places.append({ y, area.left, false });

    qsizetype next = 0;
    // Where the texts fit one a line from some free place on; -1 where they do not.
    const auto fitFrom = [&](const QStringList &texts, bool besideOnly) -> qsizetype {
        for (qsizetype first = next; first + texts.size() <= places.size(); ++first) {
            bool fits = true;
            for (qsizetype k = 0; k < texts.size() && fits; ++k) {
                const Place &place = places[first + k];
                fits = (!besideOnly || place.beside) && surface.textWidth(texts[k]) <= area.right - place.left;
            }
            if (fits)
                return first;
        }
        return -1;
    };
    const auto write = [&](const QStringList &texts, qsizetype first) {
        for (qsizetype k = 0; k < texts.size(); ++k) {
            surface.setCurrentX(area.right - surface.textWidth(texts[k]));
            surface.setCurrentY(places[first + k].top);
            surface.print(texts[k]);
        }
        next = first + texts.size();
    };

    const QString line = koyomiCellLine(day, shown);
    if (!line.isEmpty()) {
        const QStringList whole { line };
        const QStringList parts = line.split(u' ');
        for (const auto &[texts, besideOnly] : { std::pair { whole, true }, std::pair { parts, true },
                 std::pair { whole, false }, std::pair { parts, false } }) {
            const qsizetype first = fitFrom(texts, besideOnly);
            if (first >= 0) {
                write(texts, first);
                break;
            }
        }
    }
    const QString term = koyomiCellTerm(day, shown);
    if (!term.isEmpty()) {
        const qsizetype first = fitFrom({ term }, false);
        if (first >= 0)
            write({ term }, first);
    }
}
