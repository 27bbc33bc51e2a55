// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

class QPalette;

// Stored colours are signed 32-bit values with red in the low byte; a negative
// value is 0x80000000 plus a system colour index, resolved through the palette.
namespace ColourValue {
bool isSystemColour(qint32 value);
QColor toColor(qint32 value);
QColor toColor(qint32 value, const QPalette &palette);
qint32 fromColor(const QColor &color);
} // namespace ColourValue
