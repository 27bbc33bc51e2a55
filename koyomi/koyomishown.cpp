// SPDX-License-Identifier: MIT
#include "koyomi/koyomishown.h"

#include "koyomi/koyomi.h"

#include <QStringList>

namespace {
// The 六曜 and the old date as shown, the date short or in full.
QStringList shownParts(const KoyomiDay &day, const KoyomiShown &shown, bool fullDate)
{
    QStringList parts;
    if (!day.known)
        return parts;
    if (shown.rokuyo)
        parts << rokuyoName(day.rokuyo);
    if (shown.kyureki)
        parts << (fullDate ? QStringLiteral("旧暦") + kyurekiText(day) : shortKyurekiText(day));
    return parts;
}
} // namespace

QString koyomiCellLine(const KoyomiDay &day, const KoyomiShown &shown)
{
    return shownParts(day, shown, false).join(u' ');
}

QString koyomiCellTerm(const KoyomiDay &day, const KoyomiShown &shown)
{
    return day.known && shown.sekki ? solarTermName(day.solarTerm) : QString();
}

QString koyomiSpokenText(const KoyomiDay &day, const KoyomiShown &shown)
{
    QStringList parts = shownParts(day, shown, true);
    const QString term = koyomiCellTerm(day, shown);
    if (!term.isEmpty())
        parts << term;
    return parts.join(u' ');
}
