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
#include <numbers>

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

namespace {
// Where a grid's parts go, worked out by its steps in turn.
struct GridFrame
{
    double left = 0;
    double right = 0;
    double colW = 0;
    double gridTop = 0;
    double rowH = 0;
    double memoY = 0;
    QDate firstDate;
    // Every font of the grid: the page's scale and the fit together.
    double fontScale = 1;
};

// The title, centred by the measures of the Mincho face whatever the title
// font; returns the top of the weekday header's blank line.
double drawTitle(DrawingSurface &surface, const MonthGridSettings &settings, const GridFrame &frame, double top,
    const QDate &month, int yearLayout)
{
    const QString title = monthTitle(month, settings.month.japaneseNames, yearLayout);
    setFont(surface, titlePlacingFont(settings), frame.fontScale);
    const double titleX = centredLeft(frame.left, frame.right, surface.textWidth(title));
    const double titleY = top + surface.textHeight(title);
    writeAt(surface, titleX, titleY, QStringLiteral(" "));
    surface.setForeColor(black);
    setFont(surface, settings.month.titleFont, frame.fontScale);
    writeAt(surface, titleX, titleY, title);
    return titleY + surface.textHeight(title);
}

// The weekday names, one weekday line below the title; returns the grid's top,
// two weekday lines below them.
double drawWeekdayHeader(
    DrawingSurface &surface, const MonthGridSettings &settings, const GridFrame &frame, double headerTop)
{
    setFont(surface, settings.weekDay.font, frame.fontScale);
    const QStringList names = weekdayNames(settings.weekDay.japaneseNames);
    const double weekdayLine = surface.textHeight(names[settings.weekDay.weekStart]);
    const double weekdayY = headerTop + weekdayLine;
    for (int c = 0; c < 7; ++c) {
        const int weekday = (settings.weekDay.weekStart + c) % 7;
        const QString &name = names[weekday];
        const double columnLeft = frame.left + c * frame.colW;
        surface.setForeColor(headerColour(settings, weekday));
        writeAt(surface, centredLeft(columnLeft, columnLeft + frame.colW, surface.textWidth(name)), weekdayY, name);
    }
    return weekdayY + 2 * weekdayLine;
}

// The circle's base size, from the widest day number: half its width, or
// half its height where that is more.
double circleBaseRadius(DrawingSurface &surface)
{
    const double widest = surface.textWidth(QStringLiteral("30"));
    const double lineHeight = surface.textHeight(QStringLiteral("30"));
    double baseRadius = std::round(widest / 2);
    if (baseRadius < lineHeight / 2)
        baseRadius = std::round(lineHeight / 2);
    return baseRadius;
}

struct DayPlace
{
    QDate date;
    double cellLeft = 0;
    double cellTop = 0;
    double cellBottom = 0;
    bool otherMonth = false;
    const DayCell *cell = nullptr;
};

DayPlace dayPlace(const MonthGridContext &context, const GridFrame &frame, const QDate &month, int i)
{
    DayPlace place;
    place.date = frame.firstDate.addDays(i);
    place.cellLeft = frame.left + (i % 7) * frame.colW;
    place.cellTop = frame.gridTop + (i / 7) * frame.rowH;
    place.cellBottom = frame.gridTop + (i / 7 + 1) * frame.rowH;
    place.otherMonth = place.date.month() != month.month();
    place.cell = context.model.cellAt(place.date);
    return place;
}

void drawDayNumber(
    DrawingSurface &surface, const MonthGridContext &context, const GridFrame &frame, const DayPlace &day)
{
    const MonthGridSettings &settings = context.settings;
    setFont(surface, settings.day.dayFont, frame.fontScale);
    QString number = QString::number(day.date.day());
    if (day.otherMonth) {
        surface.setForeColor(lightGrey);
        if (settings.month.noCurrent != 1)
            number.clear();
    } else {
        surface.setForeColor(
            ColourValue::toColor(dayColor(day.date, context.model, settings.dayColours, context.holidays)));
    }
    if (!number.isEmpty())
        writeAt(surface, centredLeft(day.cellLeft, day.cellLeft + frame.colW, surface.textWidth(number)), day.cellTop,
            number);
}

// Memo line 1 two memo lines above the cell's bottom, line 2 one; centred,
// and not shortened, so a long one runs over the cell's edges.
void drawMemoLines(
    DrawingSurface &surface, const MonthGridSettings &settings, const GridFrame &frame, const DayPlace &day)
{
    setFont(surface, settings.day.memoFont, frame.fontScale);
    surface.setForeColor(day.otherMonth ? lightGrey : black);
    const double cellRight = day.cellLeft + frame.colW;
    if (day.cell && settings.day.memo1Shown && !day.cell->memo1.isEmpty())
        writeDayMemo(surface, day.cellLeft, cellRight, day.cellBottom, 2, day.cell->memo1);
    if (day.cell && settings.day.memo2Shown && !day.cell->memo2.isEmpty())
        writeDayMemo(surface, day.cellLeft, cellRight, day.cellBottom, 1, day.cell->memo2);
}

// The holiday circle's centre (from the cell's top-left corner) and radius:
// fitted to the day number, or to the cell.
KoyomiCircle holidayCircle(const MonthGridSettings &settings, double colW, double rowH, double baseRadius)
{
    if (settings.holiday.circleFitsNumber)
        return { QPointF(colW / 2, baseRadius / 2 * 1.5), baseRadius * 1.1 };
    return { QPointF(colW / 2, rowH / 2 - 0.1 * rowH), 0.8 * std::min(colW / 2, rowH / 2) };
}

bool hasHolidayCircle(const MonthGridSettings &settings, const DayPlace &day)
{
    return !day.otherMonth && day.cell && day.cell->isHoliday() && settings.holiday.circles;
}

void drawHolidayCircle(DrawingSurface &surface, const MonthGridSettings &settings, const GridFrame &frame,
    const DayPlace &day, double baseRadius)
{
    if (!hasHolidayCircle(settings, day))
        return;
    // As holidayCircle places it, in the same steps of arithmetic.
    const double centreX = day.cellLeft + frame.colW / 2;
    double centreY = 0;
    double radius = 0;
    if (settings.holiday.circleFitsNumber) {
        centreY = day.cellTop + baseRadius / 2 * 1.5;
        radius = baseRadius * 1.1;
    } else {
        centreY = day.cellTop + frame.rowH / 2 - 0.1 * frame.rowH;
        radius = 0.8 * std::min(frame.colW / 2, frame.rowH / 2);
    }
    surface.circle(centreX, centreY, radius, red, 0.2, 2 * std::numbers::pi);
    surface.circle(centreX, centreY, radius, red, 0, std::numbers::pi);
}

// Whether the old calendar writes into this day's cell: this month's days,
// and the neighbouring months' where their numbers show.
bool showsKoyomi(const MonthGridSettings &settings, const DayPlace &day)
{
    return !day.otherMonth || settings.month.noCurrent == 1;
}

// The old calendar's places for the whole grid, decided in the paper's
// measures so that the preview shows what the paper will.
KoyomiGridLayout layoutOldCalendar(DrawingSurface &surface, const MonthGridContext &context, const GridFrame &frame,
    const QDate &month, double scale, double fontFactor)
{
    const MonthGridSettings &settings = context.settings;
    const double toPaper = scale > 0 ? 1 / scale : 1;
    KoyomiCellShape shape;
    shape.width = frame.colW * toPaper;
    shape.height = frame.rowH * toPaper;
    shape.inset = 0.03 * shape.width;
    setFont(surface, settings.day.dayFont, fontFactor);
    const double widest = surface.textWidth(QStringLiteral("30"));
    shape.number = QRectF(centredLeft(0, shape.width, widest), 0, widest, surface.textHeight(QStringLiteral("30")));
    const double baseRadius = circleBaseRadius(surface);
    shape.memoTop = shape.height;
    const int memoLines = memoLinesInUse(context, frame.firstDate);
    if (memoLines > 0) {
        setFont(surface, settings.day.memoFont, fontFactor);
        shape.memoTop -= memoLines * surface.textHeight(QStringLiteral("30"));
    }

    std::vector<KoyomiDay> days;
    std::vector<KoyomiDay> circledDays;
    bool outOfRange = false;
    for (int i = 0; i < CalendarModel::GridCellCount; ++i) {
        const DayPlace day = dayPlace(context, frame, month, i);
        if (!showsKoyomi(settings, day))
            continue;
        days.push_back(context.koyomi->dayOf(day.date));
        outOfRange = outOfRange || !days.back().known;
        if (hasHolidayCircle(settings, day))
            circledDays.push_back(days.back());
    }
    if (!circledDays.empty()) {
        // Its own circle, and those of the cells around that may reach in.
        const KoyomiCircle own = holidayCircle(settings, shape.width, shape.height, baseRadius);
        shape.circle = own;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    shape.circles << KoyomiCircle { own.centre + QPointF(dx * shape.width, dy * shape.height),
                        own.radius };
    }
    const double preferred = settings.day.memoFont.size * KoyomiMemoShare * fontFactor;
    const KoyomiGridLayout layout
        = layoutKoyomiGrid(surface, shape, days, circledDays, settings.day.koyomi, preferred, KoyomiLeastPoints);
    if (context.notes) {
        if (outOfRange)
            context.notes->add(koyomiOutOfRangeNote());
        if (!layout.dropped.isEmpty())
            context.notes->add(koyomiDroppedNote(layout.droppedText(), context.pageLayout));
    }
    return layout;
}

void drawGridLines(DrawingSurface &surface, const MonthGridSettings &settings, const GridFrame &frame)
{
    surface.setForeColor(black);
    if (settings.month.horizontalLines)
        for (int j = 0; j <= 6; ++j)
            surface.line(
                frame.left, frame.gridTop + j * frame.rowH, frame.right, frame.gridTop + j * frame.rowH, black);
    if (settings.month.verticalLines)
        for (int j = 0; j <= 7; ++j)
            surface.line(frame.left + j * frame.colW, frame.gridTop, frame.left + j * frame.colW,
                frame.gridTop + 6 * frame.rowH, black);
}

// The month memo under the grid.
void drawMonthMemo(DrawingSurface &surface, const MonthGridContext &context, const GridFrame &frame, const QDate &month)
{
    const MonthGridSettings &settings = context.settings;
    setFont(surface, settings.day.memoFont, frame.fontScale);
    surface.setForeColor(black);
    const int monthIndex = context.model.monthIndex(month);
    if (settings.month.monthMemoShown && monthIndex >= 0 && monthIndex < CalendarModel::MonthCount)
        writeMonthMemo(surface, frame.left, frame.right, frame.memoY, context.model.month(monthIndex).monthMemo);
}
} // namespace

bool drawMonthGrid(DrawingSurface &surface, const MonthGridContext &context, double left, double top, double right,
    double bottom, const QDate &month, int yearLayout, double scale)
{
    const MonthGridSettings &settings = context.settings;
    const MonthGridFit fit = fitMonthGrid(surface, context, top, bottom, month, yearLayout, scale);
    GridFrame frame;
    frame.left = left;
    frame.right = right;
    frame.colW = (right - left) / 7;
    frame.fontScale = scale * fit.fontFactor;

    const double headerTop = drawTitle(surface, settings, frame, top, month, yearLayout);
    frame.gridTop = drawWeekdayHeader(surface, settings, frame, headerTop);
    if (surface.isPrinter() && surface.failed())
        return false;

    // The six rows take 0.9 of the height below the header, the month memo the rest.
    frame.firstDate = weekStartOnOrBefore(month, settings.weekDay.weekStart);
    frame.rowH = 0.9 * (bottom - frame.gridTop) / 6;
    frame.memoY = frame.gridTop + 0.9 * (bottom - frame.gridTop);
    if (!fit.fits) {
        context.messenger.showError(QStringLiteral("この設定では日付欄が作成できません。(日付欄の大きさ：")
            + QString::number(frame.rowH) + QStringLiteral(")"));
        return false;
    }
    setFont(surface, settings.day.dayFont, frame.fontScale);
    const double baseRadius = circleBaseRadius(surface);
    const KoyomiGridLayout oldCalendar = context.koyomi && settings.day.koyomi.any()
        ? layoutOldCalendar(surface, context, frame, month, scale, fit.fontFactor)
        : KoyomiGridLayout();

    // Each day cell: number, memo lines, the old calendar, circle.
    for (int i = 0; i < CalendarModel::GridCellCount; ++i) {
        const DayPlace day = dayPlace(context, frame, month, i);
        drawDayNumber(surface, context, frame, day);
        drawMemoLines(surface, settings, frame, day);
        if (oldCalendar.any() && showsKoyomi(settings, day))
            drawKoyomiCell(surface, oldCalendar, day.cellLeft, day.cellTop, scale, context.koyomi->dayOf(day.date),
                hasHolidayCircle(settings, day), day.otherMonth ? lightGrey : koyomiColour());
        drawHolidayCircle(surface, settings, frame, day, baseRadius);
        if (surface.isPrinter() && surface.failed())
            return false;
    }

    drawGridLines(surface, settings, frame);
    drawMonthMemo(surface, context, frame, month);
    return !(surface.isPrinter() && surface.failed());
}
