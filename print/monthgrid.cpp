// SPDX-License-Identifier: MIT
#include "print/monthgrid.h"

#include "core/calendarmodel.h"
#include "core/calendarnames.h"
#include "core/colourvalue.h"
#include "core/messenger.h"
#include "holidays/holidaylookup.h"
#include "koyomi/koyomi.h"
#include "print/drawingsurface.h"
#include "print/koyomicell.h"
#include "print/monthgridsettings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
const QColor black(0, 0, 0);
const QColor lightGrey(192, 192, 192);
const QColor red(255, 0, 0);
const QColor koyomiGrey(96, 96, 96);
const QString titleMeasureFont = QStringLiteral("ＭＳ 明朝");

void setFont(DrawingSurface &surface, const FontSpec &font, double scale)
{
    surface.setFontName(font.name);
    surface.setFontSize(font.size * scale);
    surface.setFontBold(font.bold);
    surface.setFontItalic(font.italic);
}

// The title is placed by the measures of the Mincho face whatever its own font.
FontSpec titlePlacingFont(const MonthGridSettings &settings)
{
    FontSpec font = settings.month.titleFont;
    font.name = titleMeasureFont;
    return font;
}

void writeAt(DrawingSurface &surface, double x, double y, const QString &text)
{
    surface.setCurrentX(x);
    surface.setCurrentY(y);
    surface.print(text);
}

// Memos may be megabytes long (a hand-edited or imported PIKO.CSV): of a longer
// one, only what can lie on a page of the surface's paper is measured and
// drawn. A memo of at most this many characters is drawn whole, as it always was.
constexpr qsizetype MemoDrawnWhole = 1024;

// Never half of a character outside the basic plane.
qsizetype wholeCharacters(QStringView text, qsizetype length)
{
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    return length;
}

// The longest beginning of a line that stays narrower than the width: a
// beginning is never narrower than a shorter one, so doubling beginnings
// find a bound (a long line is measured only about as far as it fits) and
// halving finds the cut.
QString cutToWidth(DrawingSurface &surface, QStringView line, double width)
{
    qsizetype fits = 0;
    qsizetype tooWide = line.size();
    for (qsizetype length = std::min(line.size(), MemoDrawnWhole);; length = std::min(line.size(), 2 * length)) {
        if (surface.textWidth(line.first(length).toString()) >= width) {
            tooWide = length;
            break;
        }
        if (length == line.size())
            return line.toString();
        fits = length;
    }
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (surface.textWidth(line.first(middle).toString()) < width)
            fits = middle;
        else
            tooWide = middle;
    }
    return line.first(wholeCharacters(line, fits)).toString();
}

// What of a long memo line can be seen when it is centred about a cell: the
// line, or for one wider than twice the paper its middle, wide enough to
// reach past both edges of the paper wherever the cell lies on it.
QStringView visibleMiddle(DrawingSurface &surface, QStringView line, double paperWidth)
{
    for (qsizetype length = MemoDrawnWhole; length < line.size(); length *= 2) {
        qsizetype start = (line.size() - length) / 2;
        if (line.at(start).isLowSurrogate())
            ++start;
        const QStringView middle = line.sliced(start, wholeCharacters(line.sliced(start), length));
        if (surface.textWidth(middle.toString()) >= 2 * paperWidth)
            return middle;
    }
    return line;
}

// A day's memo line, centred on the cell with its last line `linesUp` memo
// lines above the cell's bottom. A memo longer than MemoDrawnWhole gets only
// its lines that lie within a paper's height of the cell, each only in its
// visible middle, where the whole memo puts them: the width of what is left
// out of a line is taken to be that of as many characters of its middle.
void writeDayMemo(
    DrawingSurface &surface, double cellLeft, double cellRight, double cellBottom, int linesUp, const QString &memo)
{
    const double paperWidth = surface.width();
    const double paperHeight = surface.height();
    if (memo.size() <= MemoDrawnWhole || paperWidth <= 0 || paperHeight <= 0) {
        writeAt(surface, centredLeft(cellLeft, cellRight, surface.textWidth(memo)),
            cellBottom - linesUp * surface.textHeight(memo), memo);
        return;
    }
    const double lineHeight = surface.textHeight(QStringLiteral(" "));
    const double top = cellBottom - linesUp * surface.textHeight(memo);
    struct Piece
    {
        QString text;
        double y;
        double before; // the width of the line left out before it
    };
    QList<Piece> pieces;
    double widest = 0;
    qsizetype start = 0;
    for (qsizetype index = 0; start <= memo.size(); ++index) {
        qsizetype end = memo.indexOf(u'\n', start);
        if (end < 0)
            end = memo.size();
        const double y = top + index * lineHeight;
        if (y > cellBottom + paperHeight)
            break;
        if (y + lineHeight >= cellBottom - paperHeight) {
            const QStringView line = QStringView(memo).sliced(start, end - start);
            const QStringView shown = visibleMiddle(surface, line, paperWidth);
            const double width = surface.textWidth(shown.toString());
            const double perCharacter = shown.isEmpty() ? 0 : width / shown.size();
            const qsizetype before = shown.data() - line.data();
            pieces.append({ shown.toString(), y, before * perCharacter });
            widest = std::max(widest, width + (line.size() - shown.size()) * perCharacter);
        }
        start = end + 1;
    }
    const double left = centredLeft(cellLeft, cellRight, widest);
    for (const Piece &piece : pieces)
        writeAt(surface, left + piece.before, piece.y, piece.text);
}

// The month memo's lines from y down, each cut to the grid's width; lines
// beyond a paper's height below y are never on the page.
void writeMonthMemo(DrawingSurface &surface, double left, double right, double y, const QString &memo)
{
    const double lastY = y + surface.height();
    for (qsizetype start = 0; start <= memo.size();) {
        // A line ends at CR LF, CR or LF.
        qsizetype end = start;
        while (end < memo.size() && memo.at(end) != u'\r' && memo.at(end) != u'\n')
            ++end;
        const QStringView line = QStringView(memo).sliced(start, end - start);
        const QString cut = cutToWidth(surface, line, right - left);
        if (!cut.isEmpty())
            writeAt(surface, left, y, cut);
        y += surface.textHeight(QStringLiteral(" "));
        if (surface.height() > 0 && y > lastY)
            break;
        start = end + (end + 1 < memo.size() && memo.at(end) == u'\r' && memo.at(end + 1) == u'\n' ? 2 : 1);
    }
}

QColor headerColour(const MonthGridSettings &settings, int weekday)
{
    if (weekday == 0)
        return ColourValue::toColor(settings.dayColours.sundayColour);
    if (weekday == 6)
        return ColourValue::toColor(settings.dayColours.saturdayColour);
    return ColourValue::toColor(settings.dayColours.weekdayColour);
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

namespace {
// The memo lines that some day of the grid writes: line 1 stands two memo
// lines above the cell's bottom, line 2 one.
int memoLinesInUse(const MonthGridContext &context, const QDate &firstDate)
{
    const MonthGridSettings &settings = context.settings;
    int lines = 0;
    for (int i = 0; i < CalendarModel::GridCellCount && lines < 2; ++i) {
        const DayCell *cell = context.model.cellAt(firstDate.addDays(i));
        if (!cell)
            continue;
        if (settings.day.memo1Shown && !cell->memo1.isEmpty())
            lines = 2;
        else if (settings.day.memo2Shown && !cell->memo2.isEmpty())
            lines = 1;
    }
    return lines;
}
} // namespace

MonthGridLines measureMonthGridLines(
    DrawingSurface &surface, const MonthGridContext &context, const QDate &month, int yearLayout, double fontScale)
{
    const MonthGridSettings &settings = context.settings;
    const QString title = monthTitle(month, settings.month.japaneseNames, yearLayout);
    MonthGridLines lines;
    setFont(surface, titlePlacingFont(settings), fontScale);
    lines.titlePlacing = surface.textHeight(title);
    setFont(surface, settings.month.titleFont, fontScale);
    lines.title = surface.textHeight(title);
    setFont(surface, settings.weekDay.font, fontScale);
    lines.weekday = surface.textHeight(weekdayNames(settings.weekDay.japaneseNames)[settings.weekDay.weekStart]);
    setFont(surface, settings.day.dayFont, fontScale);
    lines.dayNumber = surface.textHeight(QStringLiteral("30"));
    const int memoLines = memoLinesInUse(context, weekStartOnOrBefore(month, settings.weekDay.weekStart));
    if (memoLines > 0) {
        setFont(surface, settings.day.memoFont, fontScale);
        lines.memoLines = memoLines * surface.textHeight(QStringLiteral("30"));
    }
    return lines;
}

MonthGridFit fitMonthGrid(DrawingSurface &surface, const MonthGridContext &context, double top, double bottom,
    const QDate &month, int yearLayout, double scale)
{
    // Decided in the paper's measures, so that the preview does what the paper does.
    const double height = scale > 0 ? (bottom - top) / scale : bottom - top;
    const MonthGridLines asSet = measureMonthGridLines(surface, context, month, yearLayout, 1);
    if (asSet.fitIn(height))
        return { 1, true, asSet.rowHeight(height) };

    // The printer measures every size it tries. The preview's small fonts are
    // rounded to its pixels, so it takes the measures at the paper's sizes in
    // proportion, as the paper's own measures nearly are.
    const auto at = [&](double factor) {
        return surface.isPrinter() ? measureMonthGridLines(surface, context, month, yearLayout, factor)
                                   : asSet.scaled(factor);
    };
    const double smallest = std::min(1.0, MinimumDayPoints / context.settings.day.dayFont.size);
    const auto need = [](const MonthGridLines &l) { return l.headerHeight() + 6 * l.rowNeed() / 0.9; };
    double factor = std::clamp(height / need(asSet), smallest, 1.0);
    MonthGridLines lines = asSet;
    for (int step = 0; step < 40; ++step) {
        lines = at(factor);
        if (lines.fitIn(height))
            return { factor, true, lines.rowHeight(height) };
        if (factor <= smallest)
            break;
        factor = std::max(smallest, factor * std::min(0.99, height / need(lines)));
    }
    return { factor, false, lines.rowHeight(height) };
}

bool drawMonthGrid(DrawingSurface &surface, const MonthGridContext &context, double left, double top, double right,
    double bottom, const QDate &month, int yearLayout, double scale)
{
    const MonthGridSettings &settings = context.settings;
    const double colW = (right - left) / 7;
    const MonthGridFit fit = fitMonthGrid(surface, context, top, bottom, month, yearLayout, scale);
    // Every font of this grid, the page's scale and the fit together.
    const double fontScale = scale * fit.fontFactor;

    // Title, centred by the measures of the Mincho face whatever the title font.
    const QString title = monthTitle(month, settings.month.japaneseNames, yearLayout);
    setFont(surface, titlePlacingFont(settings), fontScale);
    const double titleX = centredLeft(left, right, surface.textWidth(title));
    const double titleY = top + surface.textHeight(title);
    writeAt(surface, titleX, titleY, QStringLiteral(" "));
    surface.setForeColor(black);
    setFont(surface, settings.month.titleFont, fontScale);
    writeAt(surface, titleX, titleY, title);
    const double headerTop = titleY + surface.textHeight(title);

    // Weekday header, one weekday line below the title.
    setFont(surface, settings.weekDay.font, fontScale);
    const QStringList names = weekdayNames(settings.weekDay.japaneseNames);
    const double weekdayLine = surface.textHeight(names[settings.weekDay.weekStart]);
    const double weekdayY = headerTop + weekdayLine;
    for (int c = 0; c < 7; ++c) {
        const int weekday = (settings.weekDay.weekStart + c) % 7;
        const QString &name = names[weekday];
        const double columnLeft = left + c * colW;
        surface.setForeColor(headerColour(settings, weekday));
        writeAt(surface, centredLeft(columnLeft, columnLeft + colW, surface.textWidth(name)), weekdayY, name);
    }
    if (surface.isPrinter() && surface.failed())
        return false;

    // Grid geometry.
    const QDate firstDate = weekStartOnOrBefore(month, settings.weekDay.weekStart);
    const double gridTop = weekdayY + 2 * weekdayLine;
    const double rowH = 0.9 * (bottom - gridTop) / 6;
    const double memoY = gridTop + 0.9 * (bottom - gridTop);
    if (!fit.fits) {
        context.messenger.showError(QStringLiteral("この設定では日付欄が作成できません。(日付欄の大きさ：")
            + QString::number(rowH) + QStringLiteral(")"));
        return false;
    }
    setFont(surface, settings.day.dayFont, fontScale);
    const double widest = surface.textWidth(QStringLiteral("30"));
    const double lineHeight = surface.textHeight(QStringLiteral("30"));
    double baseRadius = std::round(widest / 2);
    if (baseRadius < lineHeight / 2)
        baseRadius = std::round(lineHeight / 2);
    // The old calendar keeps clear of the widest number and of the day's memo lines.
    double memoLine = 0;
    if (context.koyomi) {
        setFont(surface, settings.day.memoFont, fontScale);
        memoLine = surface.textHeight(QStringLiteral("あ"));
    }

    // Day cells: number, memo lines, circle.
    for (int i = 0; i < CalendarModel::GridCellCount; ++i) {
        const QDate date = firstDate.addDays(i);
        const int r = i / 7;
        const int c = i % 7;
        const double cellLeft = left + c * colW;
        const double cellTop = gridTop + r * rowH;
        const double cellBottom = gridTop + (r + 1) * rowH;
        const bool otherMonth = date.month() != month.month();

        setFont(surface, settings.day.dayFont, fontScale);
        QString number = QString::number(date.day());
        if (otherMonth) {
            surface.setForeColor(lightGrey);
            if (settings.month.noCurrent != 1)
                number.clear();
        } else {
            surface.setForeColor(
                ColourValue::toColor(dayColor(date, context.model, settings.dayColours, context.holidays)));
        }
        if (!number.isEmpty())
            writeAt(surface, centredLeft(cellLeft, cellLeft + colW, surface.textWidth(number)), cellTop, number);

        const DayCell *cell = context.model.cellAt(date);
        setFont(surface, settings.day.memoFont, fontScale);
        surface.setForeColor(otherMonth ? lightGrey : black);
        if (cell && settings.day.memo1Shown && !cell->memo1.isEmpty())
            writeDayMemo(surface, cellLeft, cellLeft + colW, cellBottom, 2, cell->memo1);
        if (cell && settings.day.memo2Shown && !cell->memo2.isEmpty())
            writeDayMemo(surface, cellLeft, cellLeft + colW, cellBottom, 1, cell->memo2);

        if (context.koyomi && (!otherMonth || settings.month.noCurrent == 1)) {
            const double cellRight = cellLeft + colW;
            double memoReserve = 0;
            if (cell && settings.day.memo1Shown && !cell->memo1.isEmpty())
                memoReserve = 2 * memoLine;
            else if (cell && settings.day.memo2Shown && !cell->memo2.isEmpty())
                memoReserve = memoLine;
            const KoyomiCellArea area { cellLeft + 0.03 * colW, cellRight - 0.03 * colW, cellTop,
                centredLeft(cellLeft, cellRight, widest) + widest + 0.03 * colW, cellTop + lineHeight,
                cellBottom - memoReserve };
            drawKoyomiLines(surface, context.koyomi->dayOf(date), settings.day.koyomi, settings.day.memoFont, fontScale,
                otherMonth ? lightGrey : koyomiGrey, area);
        }

        if (!otherMonth && cell && cell->isHoliday() && settings.holiday.circles) {
            const double centreX = cellLeft + colW / 2;
            double centreY = 0;
            double radius = 0;
            if (settings.holiday.circleFitsNumber) {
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
    if (settings.month.horizontalLines)
        for (int j = 0; j <= 6; ++j)
            surface.line(left, gridTop + j * rowH, right, gridTop + j * rowH, black);
    if (settings.month.verticalLines)
        for (int j = 0; j <= 7; ++j)
            surface.line(left + j * colW, gridTop, left + j * colW, gridTop + 6 * rowH, black);

    // Month memo under the grid; each of its lines is cut to the grid's width.
    setFont(surface, settings.day.memoFont, fontScale);
    surface.setForeColor(black);
    const int monthIndex = context.model.monthIndex(month);
    if (settings.month.monthMemoShown && monthIndex >= 0 && monthIndex < CalendarModel::MonthCount)
        writeMonthMemo(surface, left, right, memoY, context.model.month(monthIndex).monthMemo);
    return !(surface.isPrinter() && surface.failed());
}
