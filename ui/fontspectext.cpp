// SPDX-License-Identifier: MIT
#include "fontspectext.h"

#include "settingsstore.h"

#include <cmath>

namespace FontKeyGroups {
const FontKeys day { Keys::DayFont, Keys::DayFontSize, Keys::DayFontBold, Keys::DayFontItlc };
const FontKeys memo { Keys::MemoFont, Keys::MemoFontSz, Keys::MemoFontBd, Keys::MemoFontIc };
const FontKeys month { Keys::MonthFont, Keys::MonthFontSz, Keys::MonthFontBd, Keys::MonthFontIc };
const FontKeys weekday { Keys::WDFont, Keys::WDFontSz, Keys::WDFontBd, Keys::WDFontIc };
} // namespace FontKeyGroups

namespace {
const QString separator = QStringLiteral(" , ");
const QString points = QStringLiteral("ﾎﾟｲﾝﾄ");
} // namespace

QString fontSpecText(const FontSpec &spec, FontSizeForm form)
{
    const QString size = form == FontSizeForm::Rounded ? QString::number(std::floor(spec.size + 0.5), 'f', 0)
                                                       : SettingText::fromDecimalNumber(spec.size);
    QString text = spec.name + separator + size + points + separator;
    if (spec.bold)
        text += QStringLiteral("Bold");
    if (spec.italic)
        text += QStringLiteral("Italic");
    return text;
}

FontSpec fontSpecFromText(const QString &text)
{
    FontSpec spec;
    const qsizetype at = text.indexOf(separator);
    spec.name = at < 0 ? text : text.left(at);
    const QString rest = at < 0 ? QString() : text.mid(at + separator.size());
    const qsizetype sizeEnd = rest.indexOf(points);
    spec.size = SettingText::leadingNumber(sizeEnd < 0 ? rest : rest.left(sizeEnd));
    spec.bold = rest.contains(QStringLiteral("Bold"));
    spec.italic = rest.contains(QStringLiteral("Italic"));
    return spec;
}

FontSpec loadFontSpec(const SettingsStore &settings, const FontKeys &keys)
{
    return FontSpec { settings.text(keys.name), fontSizeFloor(settings.text(keys.size)), settings.boolean(keys.bold),
        settings.boolean(keys.italic) };
}

void saveFontSpec(SettingsStore &settings, const FontKeys &keys, const FontSpec &spec)
{
    settings.save(keys.name, spec.name);
    settings.saveDecimalNumber(keys.size, spec.size);
    settings.saveBoolean(keys.bold, spec.bold);
    settings.saveBoolean(keys.italic, spec.italic);
}
