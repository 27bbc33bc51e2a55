// SPDX-License-Identifier: MIT
#pragma once

#include <QSizeF>
#include <QString>

#include <array>

class SettingsStore;

// The text rules of the page setup window's number boxes, and what it loads
// and stores, kept apart from the widgets so that tests can call them.

// The characters before the first `unit` in `text`; all of `text` without one.
QString stripUnit(const QString &text, const QString &unit);
QString appendUnit(const QString &text, const QString &unit);

namespace PageSetup {
inline const QString millimetres = QStringLiteral("mm");
inline const QString percent = QStringLiteral("%");

constexpr int marginCount = 4;
constexpr int layoutCount = 3;

// The picture area as the range check sees it: false when the text is not a
// number at all.
bool pictureAreaNumber(const QString &text, double *value);
bool pictureAreaInRange(double value);

// The largest margin a box takes, in whole millimetres, beside the margin
// opposite it on a paper side of `paperSideTwips`: the two leave at least a
// millimetre of the paper between them. Never below 0.
int largestMargin(double paperSideTwips, int oppositeMargin);
// "０以上ｎ以下の数値を入力してください。" for that largest margin.
QString marginRangeMessage(int largest);

// The texts of the boxes and the chosen layout, as loaded or as typed.
struct Values
{
    // Top, bottom, left, right.
    std::array<QString, marginCount> margins;
    QString pictureArea;
    int layout = 0;
};

// The boxes' texts with their units from the Print section; a layout that is
// missing or outside 0 to 2 chooses the first.
Values load(const SettingsStore &settings);
// The six Print keys, the texts without their units, as typed.
void save(SettingsStore &settings, const Values &values);

// The preview page's size in twips for the window's outer size and caption
// height: landscape paper follows the window's width, as far as the height
// allows; portrait paper follows the height.
QSizeF previewPageSize(const QSizeF &outerTwips, double captionTwips, const QSizeF &paperTwips);
} // namespace PageSetup
