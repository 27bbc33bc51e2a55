// SPDX-License-Identifier: MIT
#include "core/colourvalue.h"

#include <QGuiApplication>
#include <QPalette>

namespace ColourValue {

bool isSystemColour(qint32 value)
{
    return value < 0;
}

QColor toColor(qint32 value)
{
    return toColor(value, QGuiApplication::palette());
}

QColor toColor(qint32 value, const QPalette &palette)
{
    if (!isSystemColour(value)) {
        const quint32 rgb = static_cast<quint32>(value);
        return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
    }
    switch (static_cast<quint32>(value) & 0xffu) {
    case 5:
        return palette.color(QPalette::Active, QPalette::Base);
    case 13:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 14:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 15:
        return palette.color(QPalette::Active, QPalette::Button);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case 8:
    default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

qint32 fromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return static_cast<qint32>(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

} // namespace ColourValue
