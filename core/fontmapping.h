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

// A QFont for a stored face name and size in points.
QFont fontFor(const QString &faceName, double pointSize, bool bold = false, bool italic = false);
