// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The settings name Windows fonts; map them to installed fonts of the same
// design and metrics, with a Japanese fallback for any other family.
void installFontSubstitutions();

// The stored face name, its installed twin and the Japanese fallbacks, in that order.
QStringList familiesFor(const QString &faceName);

// The families of familiesFor() that are installed, in that order, or all of
// them when none is. A family that is not installed sends the font database
// to fontconfig's fallback search, the costly part of resolving a font;
// leaving it out gives the same faces directly.
QStringList installedFamiliesFor(const QString &faceName);
bool isInstalledFamily(const QString &family);

// installedFamiliesFor() up to its first Japanese fallback: the fallbacks hold
// the same characters, so the ones after it never draw a glyph, and every
// fallback named makes the font database ask fontconfig for a list of its own
// for each script a font shows. A character none of them has still falls
// back, to the same faces. For the window's fonts; print keeps the full list.
QStringList windowFamiliesFor(const QString &faceName);

// Gives font windowFamiliesFor(faceName), or the first of them alone when
// the texts, the captions the program sets, are printable ASCII and that face
// is a Latin one: a fallback named costs a fontconfig list even where it
// never draws.
void setWindowFamilies(QFont &font, const QString &faceName, const QStringList &texts);

// A QFont for a stored face name and size in points, in its installed families.
QFont fontFor(const QString &faceName, double pointSize, bool bold = false, bool italic = false);
// The same in windowFamiliesFor().
QFont windowFontFor(const QString &faceName, double pointSize, bool bold = false, bool italic = false);
