// SPDX-License-Identifier: MIT
#include "core/fonttext.h"

#include "core/settingsstore.h"

#include <cmath>

namespace {
const QString separator = QStringLiteral(" , ");
const QString points = QStringLiteral("ﾎﾟｲﾝﾄ");
} // namespace

QString fontSpecText(const FontSpec &font, FontSizeForm form)
{
    const QString size = form == FontSizeForm::Rounded ? QString::number(std::floor(font.size + 0.5), 'f', 0)
                                                       : SettingText::fromDecimalNumber(font.size);
    QString text = font.name + separator + size + points + separator;
    if (font.bold)
        text += QStringLiteral("Bold");
    if (font.italic)
        text += QStringLiteral("Italic");
    return text;
}

FontSpec fontSpecFromText(const QString &text)
{
    FontSpec font;
    const qsizetype at = text.indexOf(separator);
    font.name = at < 0 ? text : text.left(at);
    const QString rest = at < 0 ? QString() : text.mid(at + separator.size());
    const qsizetype sizeEnd = rest.indexOf(points);
    font.size = SettingText::leadingNumber(sizeEnd < 0 ? rest : rest.left(sizeEnd));
    font.bold = rest.contains(QStringLiteral("Bold"));
    font.italic = rest.contains(QStringLiteral("Italic"));
    return font;
}

FontSpec loadFontSpec(const SettingsStore &settings, const FontKeys &keys)
{
    return FontSpec { settings.text(keys.name), settings.fontSize(keys.size), settings.boolean(keys.bold),
        settings.boolean(keys.italic) };
}

void saveFontSpec(SettingsStore &settings, const FontKeys &keys, const FontSpec &font)
{
    settings.save(keys.name, font.name);
    settings.saveDecimalNumber(keys.size, font.size);
    settings.saveBoolean(keys.bold, font.bold);
    settings.saveBoolean(keys.italic, font.italic);
}
