// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>

class DayCellPanel;

// What a screen reader says for a day cell: the date as "2027年5月3日（月）",
// then what the cell shows in red ("休日 元日", "休日" or "平日"), the memo
// lines the cell shows and the old calendar's items it shows, one per line.
QString dayCellAccessibleName(const QDate &date);
// 休日 with the holiday's name where there is one, for a red day; else 平日.
QString dayCellRedDayText(bool red, const QString &holidayName = QString());
QString dayCellAccessibleDescription(
    const QString &redDay, const QString &memo1, const QString &memo2, const QString &koyomi = QString());

// Gives the day cells their accessible interface: a toggle button, checked
// for a holiday, whose press action toggles the day as a click does.
void installDayCellAccessibility();
