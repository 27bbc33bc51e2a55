// SPDX-License-Identifier: MIT
#include "monthgrid.h"

#include "calendarmodel.h"
#include "calendarnames.h"
#include "colourvalue.h"
#include "drawingsurface.h"
#include "holidaylookup.h"
#include "messenger.h"
#include "printsettings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
const QColor black(0, 0, 0);
const QColor lightGrey(192, 192, 192);
const QColor red(255, 0, 0);
const QString titleMeasureFont = QStringLiteral("ＭＳ 明朝");

void setFont(DrawingSurface &surface, const FontSpec &font, double scale)
{
    surface.setFontName(font.name);
    surface.setFontSize(font.size * scale);
    surface.setFontBold(font.bold);
    surface.setFontItalic(font.italic);
}

void writeAt(DrawingSurface &surface, double x, double y, const QString &text)
{
    surface.setCurrentX(x);
    surface.setCurrentY(y);
    surface.print(text);
}

// The longest beginning of a line that stays narrower than the width.
QString cutToWidth(DrawingSurface &surface, const QString &line, double width)
{
    for (qsizetype length = line.size(); length > 0; --length) {
        const QString beginning = line.left(length);
        if (surface.textWidth(beginning) < width)
            return beginning;
    }
    return {};
}

QColor headerColour(const MonthGridSettings &settings, int weekday)
{
    if (weekday == 0)
        return ColourValue::toColor(settings.sundayColour);
    if (weekday == 6)
        return ColourValue::toColor(settings.saturdayColour);
    return ColourValue::toColor(settings.weekdayColour);
}
} // namespace

double centredLeft(double a, double b, double width)
{
    return (a + b - width) / 2;
}

QString monthTitle(const QDate &month, bool japanese, int yearLayout)
{
    const QString monthText = japanese ? QString::number(month.month()) + QStringLiteral("月")
                                       : QLocale(QLocale::English).monthName(month.month(), QLocale::LongFormat);
    const QString year = QString::number(month.year()).rightJustified(4, QLatin1Char('0'));
    if (yearLayout == 1)
        return year + QLatin1Char(' ') + monthText;
    if (yearLayout == 2)
        return monthText + QLatin1Char(' ') + year;
    return monthText;
}

bool drawMonthGrid(DrawingSurface &surface, const MonthGridContext &context, double left, double top, double right,
    double bottom, const QDate &month, int yearLayout, double scale)
{
    const MonthGridSettings &settings = context.settings;
    const double colW = (right - left) / 7;

    // Title, centred by the measures of the Mincho face whatever the title font.
    const QString title = monthTitle(month, settings.japaneseMonthNames, yearLayout);
    surface.setFontName(titleMeasureFont);
    surface.setFontSize(settings.titleFont.size * scale);
    surface.setFontBold(settings.titleFont.bold);
    surface.setFontItalic(settings.titleFont.italic);
    const double titleX = centredLeft(left, right, surface.textWidth(title));
    const double titleY = top + surface.textHeight(title);
    writeAt(surface, titleX, titleY, QStringLiteral(" "));
    surface.setForeColor(black);
    setFont(surface, settings.titleFont, scale);
    writeAt(surface, titleX, titleY, title);
    const double headerTop = titleY + surface.textHeight(title);

    // Weekday header, one weekday line below the title.
    setFont(surface, settings.weekdayFont, scale);
    const QStringList names = weekdayNames(settings.japaneseWeekdayNames);
    const double weekdayLine = surface.textHeight(names[settings.weekStart]);
    const double weekdayY = headerTop + weekdayLine;
    for (int c = 0; c < 7; ++c) {
        const int weekday = (settings.weekStart + c) % 7;
        const QString &name = names[weekday];
        const double columnLeft = left + c * colW;
        surface.setForeColor(headerColour(settings, weekday));
        writeAt(surface, centredLeft(columnLeft, columnLeft + colW, surface.textWidth(name)), weekdayY, name);
    }
    if (surface.isPrinter() && surface.failed())
        return false;

    // Grid geometry.
    const QDate firstDate = weekStartOnOrBefore(month, settings.weekStart);
    const double gridTop = weekdayY + 2 * weekdayLine;
    const double rowH = 0.9 * (bottom - gridTop) / 6;
    const double memoY = gridTop + 0.9 * (bottom - gridTop);
    if (rowH < 1) {
        context.messenger.showError(QStringLiteral("この設定では日付欄が作成できません。(日付欄の大きさ：")
            + QString::number(rowH) + QStringLiteral(")"));
        return false;
    }
    setFont(surface, settings.dayFont, scale);
    const double widest = surface.textWidth(QStringLiteral("30"));
    const double lineHeight = surface.textHeight(QStringLiteral("30"));
    double baseRadius = std::round(widest / 2);
    if (baseRadius < lineHeight / 2)
        baseRadius = std::round(lineHeight / 2);

    // Day cells: number, memo lines, circle.
    for (int i = 0; i < CalendarModel::GridCellCount; ++i) {
        const QDate date = firstDate.addDays(i);
        const int r = i / 7;
        const int c = i % 7;
        const double cellLeft = left + c * colW;
        const double cellTop = gridTop + r * rowH;
        const double cellBottom = gridTop + (r + 1) * rowH;
        const bool otherMonth = date.month() != month.month();

        setFont(surface, settings.dayFont, scale);
        QString number = QString::number(date.day());
        if (otherMonth) {
            surface.setForeColor(lightGrey);
            if (settings.noCurrent != 1)
                number.clear();
        } else {
            surface.setForeColor(ColourValue::toColor(dayColor(date, context.model, context.holidays)));
        }
        if (!number.isEmpty())
            writeAt(surface, centredLeft(cellLeft, cellLeft + colW, surface.textWidth(number)), cellTop, number);

        const DayCell *cell = context.model.cellAt(date);
        setFont(surface, settings.memoFont, scale);
        surface.setForeColor(otherMonth ? lightGrey : black);
        if (cell && settings.memo1Shown && !cell->memo1.isEmpty()) {
            writeAt(surface, centredLeft(cellLeft, cellLeft + colW, surface.textWidth(cell->memo1)),
                cellBottom - 2 * surface.textHeight(cell->memo1), cell->memo1);
        }
        if (cell && settings.memo2Shown && !cell->memo2.isEmpty()) {
            writeAt(surface, centredLeft(cellLeft, cellLeft + colW, surface.textWidth(cell->memo2)),
                cellBottom - surface.textHeight(cell->memo2), cell->memo2);
        }

        if (!otherMonth && cell && cell->isHoliday() && settings.holidayCircles) {
            const double centreX = cellLeft + colW / 2;
            double centreY = 0;
            double radius = 0;
            if (settings.circleFitsNumber) {
                centreY = cellTop + baseRadius / 2 * 1.5;
                radius = baseRadius * 1.1;
            } else {
                centreY = cellTop + rowH / 2 - 0.1 * rowH;
                radius = 0.8 * std::min(colW / 2, rowH / 2);
            }
            surface.circle(centreX, centreY, radius, red, 0.2, 6.283185308);
            surface.circle(centreX, centreY, radius, red, 0, 3.141592654);
        }
        if (surface.isPrinter() && surface.failed())
            return false;
    }

    // Grid lines over the cells.
    surface.setForeColor(black);
    if (settings.horizontalLines)
        for (int j = 0; j <= 6; ++j)
            surface.line(left, gridTop + j * rowH, right, gridTop + j * rowH, black);
    if (settings.verticalLines)
        for (int j = 0; j <= 7; ++j)
            surface.line(left + j * colW, gridTop, left + j * colW, gridTop + 6 * rowH, black);

    // Month memo under the grid; each of its lines is cut to the grid's width.
    setFont(surface, settings.memoFont, scale);
    surface.setForeColor(black);
    const int monthIndex = context.model.monthIndex(month);
    if (settings.monthMemoShown && monthIndex >= 0 && monthIndex < CalendarModel::MonthCount) {
        QString memo = context.model.month(monthIndex).monthMemo;
        memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        memo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList lines = memo.split(QLatin1Char('\n'));
        double y = memoY;
        for (const QString &line : lines) {
            const QString cut = cutToWidth(surface, line, right - left);
            if (!cut.isEmpty())
                writeAt(surface, left, y, cut);
            y += surface.textHeight(line.isEmpty() ? QStringLiteral(" ") : line);
        }
    }
    return !(surface.isPrinter() && surface.failed());
}
