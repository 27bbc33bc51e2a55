// SPDX-License-Identifier: MIT
#include "print/pagesetup.h"

#include "core/settingsgroups.h"
#include "core/settingsstore.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString stripUnit(const QString &text, const QString &unit)
{
    const qsizetype at = text.indexOf(unit, 0, Qt::CaseSensitive);
    return at < 0 ? text : text.left(at);
}

QString appendUnit(const QString &text, const QString &unit)
{
    return text + unit;
}

namespace PageSetup {

namespace {
const std::array<const SettingKey *, marginCount> marginKeys
    = { &Keys::MGTop, &Keys::MGBottom, &Keys::MGLeft, &Keys::MGRight };

} // namespace

bool pictureAreaNumber(const QString &text, double *value)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

bool pictureAreaInRange(double value)
{
    return value >= 0 && value <= 100;
}

int largestMargin(double paperSideTwips, int oppositeMargin)
{
    constexpr double twipsPerMillimetre = 1440 / 25.4;
    // The paper's size comes in whole points: A4 is 209.9 mm wide by them.
    const double side = std::round(paperSideTwips / twipsPerMillimetre);
    return static_cast<int>(std::clamp(side - 1 - std::max(oppositeMargin, 0), 0.0, side));
}

QString marginRangeMessage(int largest)
{
    // The digits as the picture area's message writes them, full width.
    QString digits = QString::number(largest);
    for (QChar &digit : digits)
        digit = QChar(digit.unicode() - u'0' + u'０');
    return QStringLiteral("０以上%1以下の数値を入力してください。").arg(digits);
}

Values load(const SettingsStore &settings)
{
    Values values;
    for (int i = 0; i < marginCount; ++i)
        values.margins[static_cast<size_t>(i)]
            = appendUnit(settings.text(*marginKeys[static_cast<size_t>(i)]), millimetres);
    values.pictureArea = appendUnit(settings.text(Keys::PicArea), percent);
    values.layout = PrintSettings::read(settings).layout;
    return values;
}

void save(SettingsStore &settings, const Values &values)
{
    for (int i = 0; i < marginCount; ++i)
        settings.save(
            *marginKeys[static_cast<size_t>(i)], stripUnit(values.margins[static_cast<size_t>(i)], millimetres));
    settings.save(Keys::PicArea, stripUnit(values.pictureArea, percent));
    settings.save(Keys::Layout, QString::number(values.layout));
}

QSizeF previewPageSize(const QSizeF &outerTwips, double captionTwips, const QSizeF &paperTwips)
{
    const double paperWidth = paperTwips.width();
    const double paperHeight = paperTwips.height();
    if (paperWidth <= 0 || paperHeight <= 0)
        return {};
    const double height = std::max(0.0, outerTwips.height() - 480 - captionTwips);
    if (paperWidth > paperHeight) {
        // Landscape follows the width, but in a wide, short window the
        // height it would take is not there: the page then fits that height.
        const double width = std::max(0.0, outerTwips.width() - 2295);
        if (width * paperHeight / paperWidth > height)
            return QSizeF(height * paperWidth / paperHeight, height);
        return QSizeF(width, width * paperHeight / paperWidth);
    }
    return QSizeF(height * paperWidth / paperHeight, height);
}

} // namespace PageSetup
