// SPDX-License-Identifier: MIT
#include "core/fontmapping.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QSet>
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
    QStringList families { faceName };
    families += QFont::substitutes(faceName);
    for (const QString &fallback : japaneseFallbacks)
        if (!families.contains(fallback))
            families << fallback;
    return families;
}

namespace {
// What the font database holds does not change while the program runs.
struct InstalledFamilies
{
    QMutex mutex;
    QSet<QString> installed;
    QHash<QString, QStringList> byFaceName;

    void load()
    {
        if (installed.isEmpty())
            for (const QString &family : QFontDatabase::families())
                installed.insert(family.toCaseFolded());
    }
};

InstalledFamilies &installedFamilies()
{
    static InstalledFamilies families;
    return families;
}
} // namespace

bool isInstalledFamily(const QString &family)
{
    InstalledFamilies &families = installedFamilies();
    const QMutexLocker lock(&families.mutex);
    families.load();
    return families.installed.contains(family.toCaseFolded());
}

QStringList installedFamiliesFor(const QString &faceName)
{
    InstalledFamilies &families = installedFamilies();
    const QMutexLocker lock(&families.mutex);
    auto found = families.byFaceName.constFind(faceName);
    if (found != families.byFaceName.constEnd())
        return found.value();
    families.load();
    QStringList installed;
    QSet<QString> seen;
    const QStringList all = familiesFor(faceName);
    for (const QString &family : all) {
        const QString key = family.toCaseFolded();
        if (families.installed.contains(key) && !seen.contains(key)) {
            installed << family;
            seen.insert(key);
        }
    }
    return families.byFaceName.insert(faceName, installed.isEmpty() ? all : installed).value();
}

QStringList windowFamiliesFor(const QString &faceName)
{
    QStringList families = installedFamiliesFor(faceName);
    for (qsizetype i = 0; i < families.size(); ++i)
        if (japaneseFallbacks.contains(families[i], Qt::CaseInsensitive)) {
            families.resize(i + 1);
            break;
        }
    return families;
}

void setWindowFamilies(QFont &font, const QString &faceName, const QStringList &texts)
{
    const QStringList families = windowFamiliesFor(faceName);
    font.setFamilies(families);
    if (families.size() < 2 || !isInstalledFamily(families.first())
        || !QFontDatabase::writingSystems(families.first()).contains(QFontDatabase::Latin))
        return;
    for (const QString &text : texts)
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return;
    font.setFamilies({ families.first() });
}

namespace {
QFont fontIn(const QStringList &families, double pointSize, bool bold, bool italic)
{
    QFont font(families.value(0));
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
} // namespace

QFont fontFor(const QString &faceName, double pointSize, bool bold, bool italic)
{
    return fontIn(installedFamiliesFor(faceName), pointSize, bold, italic);
}

QFont windowFontFor(const QString &faceName, double pointSize, bool bold, bool italic)
{
    return fontIn(windowFamiliesFor(faceName), pointSize, bold, italic);
}
