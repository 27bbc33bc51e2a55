// SPDX-License-Identifier: MIT
#include "fontmapping.h"

#include <QStringList>

namespace {
struct Substitution
{
    const char *windowsFamily;
    const char *installedFamily;
};

constexpr Substitution substitutions[] = {
    { "ＭＳ ゴシック", "IPAGothic" },
    { "ＭＳ Ｐゴシック", "IPAPGothic" },
    { "ＭＳ 明朝", "IPAMincho" },
    { "ＭＳ Ｐ明朝", "IPAPMincho" },
    { "MS Gothic", "IPAGothic" },
    { "MS PGothic", "IPAPGothic" },
    { "MS Mincho", "IPAMincho" },
    { "MS PMincho", "IPAPMincho" },
    { "Times New Roman", "Liberation Serif" },
    { "Arial", "Liberation Sans" },
    { "Courier New", "Liberation Mono" },
};

const QStringList japaneseFallbacks
    = { QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("IPAMincho") };
} // namespace

void installFontSubstitutions()
{
    for (const Substitution &s : substitutions) {
        // The Japanese fallback stays behind the metric twin, so kanji in a
        // Latin face never fall to boxes.
        QStringList list { QString::fromUtf8(s.installedFamily) };
        list += japaneseFallbacks;
        QFont::insertSubstitutions(QString::fromUtf8(s.windowsFamily), list);
    }
}

QStringList familiesFor(const QString &faceName)
{
    // Qt takes the first installed family of a list without looking at the
    // substitutes of the ones before it, so the twin goes into the list itself.
    QStringList families{faceName};
    families += QFont::substitutes(faceName);
    for (const QString &fallback : japaneseFallbacks)
        if (!families.contains(fallback))
            families << fallback;
    return families;
}

QFont fontFor(const QString &faceName, double pointSize, bool bold, bool italic)
{
    QFont font(faceName);
    font.setFamilies(familiesFor(faceName));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
