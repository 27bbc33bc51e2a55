// SPDX-License-Identifier: MIT
#include "koyomi/koyomishown.h"

#include "koyomi/koyomi.h"

#include <QStringList>

QString koyomiSpokenText(const KoyomiDay &day, const KoyomiShown &shown)
{
    QStringList parts;
    if (!day.known)
        return {};
    if (shown.rokuyo)
        parts << rokuyoName(day.rokuyo);
    if (shown.kyureki)
        parts << QStringLiteral("旧暦") + kyurekiText(day);
    if (shown.sekki && day.solarTerm >= 0)
        parts << solarTermName(day.solarTerm);
    if (shown.zassetsu && day.zassetsu)
        parts << zassetsuText(day.zassetsu);
    if (shown.moon && day.moonPhase >= 0)
        parts << moonPhaseName(day.moonPhase);
    return parts.join(u' ');
}
