// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

// The settings name Windows fonts; map them to installed fonts of the same
// design and metrics, with a Japanese fallback for any other family.
void installFontSubstitutions();

// A QFont for a stored face name and size in points.
QFont fontFor(const QString &faceName, double pointSize, bool bold = false, bool italic = false);
