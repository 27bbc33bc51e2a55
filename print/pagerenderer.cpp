// SPDX-License-Identifier: MIT
#include "print/pagerenderer.h"

#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "core/settingsstore.h"
#include "koyomi/koyomi.h"
#include "print/drawingsurface.h"
#include "print/monthgrid.h"
#include "print/monthgridsettings.h"
#include "print/picturecache.h"
#include "print/pictureloader.h"

#include <QDir>

namespace {
constexpr double TwipsPerMillimetre = 1440.0 / 25.4;

struct LayoutShape
{
    int columns;
    int rows;
};

LayoutShape shapeOf(int layout)
{
    switch (layout) {
    case 0:
        return { 1, 1 };
    case 1:
        return { 2, 1 };
    case 2:
        return { 3, 4 };
    default:
        return { 0, 0 };
    }
}

int monthNumber(const QDate &date)
{
    return 12 * date.year() + date.month();
}

bool printerFailed(const DrawingSurface &surface)
{
    return surface.isPrinter() && surface.failed();
}

// The page's first month: the first of its pair on a two-month page, the
// calendar's first on the page of the year.
QDate firstMonthOfPage(const PageParameters &params, const QDate &calendarStart)
{
    const QDate month(params.month.year(), params.month.month(), 1);
    if (params.layout == 1) {
        const int k = monthNumber(month) - monthNumber(calendarStart);
        if (k % 2 != 0)
            return month.addMonths(-1);
    } else if (params.layout == 2) {
        return QDate(calendarStart.year(), calendarStart.month(), 1);
    }
    return month;
}

// The picture rectangle in twips of the printer's page (PL, PT, PR, PB).
struct PictureRectangle
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The picture area between the margins down to its bottom edge, with a
// picture of that many pixels fitted into it: too tall for the full width,
// it takes the area's height and stands centred between the margins;
// otherwise it takes the full width from the top margin down.
PictureRectangle fittedPicture(const PageParameters &params, const QSize &pixels)
{
    const double W = params.paperWidth;
    const double H = params.paperHeight;
    double PL = mmToTwips(params.marginLeft);
    const double PT = mmToTwips(params.marginTop);
    double PR = W - mmToTwips(params.marginRight);
    double PB = params.pictureArea * H / 100;
    const double ratio = double(pixels.height()) / pixels.width();
    const double fullHeight = ratio * (PR - PL);
    if (fullHeight > PB - PT) {
        const double w = (PB - PT) / ratio;
        PR = PL + w;
        const double offset = (W - mmToTwips(params.marginLeft + params.marginRight)) / 2 - w / 2;
        PL += offset;
        PR += offset;
    } else {
        PB = PT + fullHeight;
    }
    return { PL, PT, PR, PB };
}

// Where the month grids go, in twips of the printer's page, and the cell of
// the layout that each grid takes.
struct GridArea
{
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    LayoutShape shape {};
    double columnWidth = 0;
    double rowHeight = 0;
};

GridArea gridAreaOf(const PageParameters &params)
{
    const double W = params.paperWidth;
    const double H = params.paperHeight;
    GridArea area;
    area.left = mmToTwips(params.marginLeft);
    area.right = W - mmToTwips(params.marginRight);
    // Below the picture area's nominal bottom, whatever height the picture took.
    area.top = std::max<double>(mmToTwips(params.marginTop), params.pictureArea * H / 100);
    area.bottom = H - mmToTwips(params.marginBottom);
    area.shape = shapeOf(params.layout);
    area.columnWidth = area.shape.columns > 0 ? (area.right - area.left) / area.shape.columns : 0;
    area.rowHeight = area.shape.rows > 0 ? (area.bottom - area.top) / area.shape.rows : 0;
    return area;
}

// The year stands in the middle only where a page's months share one year.
int yearPlaceOf(int yearLayout, const PageParameters &params, const QDate &firstMonth)
{
    if (yearLayout == 3 && (params.layout == 0 || params.layout == 2))
        return 1;
    if (yearLayout == 3 && params.layout == 1 && firstMonth.month() == 12)
        return 1;
    return yearLayout;
}

// The year of a row in the middle of the page, centred between the margins
// and one of its lines below the row's top, where the month titles stand.
void drawYearInTheMiddle(DrawingSurface &surface, const PageParameters &params, const FontSpec &titleFont,
    const GridArea &area, double rowTop, int year, double scale)
{
    const QString text = QString::number(year).rightJustified(4, QLatin1Char('0'));
    // The floor after scaling, unlike the grids' fonts.
    surface.setFontSize(fontSizeFloor(titleFont.size * scale));
    surface.setFontBold(titleFont.bold);
    surface.setFontItalic(titleFont.italic);
    // A space in this face leaves no mark.
    surface.setFontName(QStringLiteral("ＭＳ 明朝"));
    surface.print(QStringLiteral(" "));
    surface.setFontName(titleFont.name);
    surface.setForeColor(QColor(0, 0, 0));
    surface.setCurrentX(centredLeft(
        toSurfaceX(surface, params, area.left), toSurfaceX(surface, params, area.right), surface.textWidth(text)));
    surface.setCurrentY(toSurfaceY(surface, params, rowTop) + surface.textHeight(text));
    surface.print(text);
}

// The rows top to bottom, each with the year in the middle when it stands
// there and then its grids left to right, a month after the one before.
// False at the first grid that had no room or that the printer failed in.
bool drawGrids(DrawingSurface &surface, const PageParameters &params, const MonthGridContext &context,
    const GridArea &area, const QDate &firstMonth, int yearPlace, double scale)
{
    QDate gridMonth = firstMonth;
    for (int row = 0; row < area.shape.rows; ++row) {
        const double y = area.top + row * area.rowHeight;
        if (yearPlace == 3)
            drawYearInTheMiddle(surface, params, context.settings.month.titleFont, area, y, gridMonth.year(), scale);
        for (int column = 0; column < area.shape.columns; ++column) {
            // 4 % of the column free on each side.
            const double x = area.left + column * area.columnWidth;
            const bool drawn = drawMonthGrid(surface, context, toSurfaceX(surface, params, x + 0.04 * area.columnWidth),
                toSurfaceY(surface, params, y), toSurfaceX(surface, params, x + 0.96 * area.columnWidth),
                toSurfaceY(surface, params, y + area.rowHeight), gridMonth, yearPlace, scale);
            if (printerFailed(surface) || !drawn)
                return false;
            gridMonth = gridMonth.addMonths(1);
        }
    }
    return true;
}
} // namespace

float mmToTwips(qint16 mm)
{
    return static_cast<float>(mm * TwipsPerMillimetre);
}

float toSurfaceX(const DrawingSurface &surface, const PageParameters &params, double x)
{
    if (surface.isPrinter() || params.paperWidth <= 0)
        return static_cast<float>(x);
    return static_cast<float>(params.surfaceWidth * x / params.paperWidth);
}

float toSurfaceY(const DrawingSurface &surface, const PageParameters &params, double y)
{
    if (surface.isPrinter() || params.paperHeight <= 0)
        return static_cast<float>(y);
    return static_cast<float>(params.surfaceHeight * y / params.paperHeight);
}

PageParameters pageParametersFor(const SettingsStore &settings, const DrawingSurface &printer)
{
    const PrintSettings print = PrintSettings::read(settings);
    PageParameters params;
    params.marginTop = print.marginTop;
    params.marginBottom = print.marginBottom;
    params.marginLeft = print.marginLeft;
    params.marginRight = print.marginRight;
    params.pictureArea = print.pictureArea;
    params.layout = print.layout;
    params.surfaceWidth = static_cast<float>(printer.width());
    params.surfaceHeight = static_cast<float>(printer.height());
    params.paperWidth = params.surfaceWidth;
    params.paperHeight = params.surfaceHeight;
    return params;
}

PageRenderer::PageRenderer(
    const SettingsStore &settings, const CalendarModel &model, HolidayClass &holidays, Messenger &messenger)
    : m_settings(settings), m_model(model), m_holidays(holidays), m_messenger(messenger)
{
}

PageRenderer::~PageRenderer() = default;

bool PageRenderer::drawPage(DrawingSurface &surface, const PageParameters &params)
{
    // The surface says which file and why (a full disk), where it can.
    const auto printerError = [this, &surface] {
        const QString reason = surface.errorString();
        m_messenger.showError(
            reason.isEmpty() ? QStringLiteral("プリンターエラー") : QStringLiteral("プリンターエラー\n") + reason);
        return false;
    };

    // 1. The year's place, and everything else the page reads.
    const int yearLayout = PrintSettings::read(m_settings).yearLayout;
    const MonthGridSettings gridSettings = MonthGridSettings::read(m_settings);
    const double scale = params.paperWidth > 0 ? params.surfaceWidth / double(params.paperWidth) : 1;

    // 2. The page's first month.
    const QDate m = firstMonthOfPage(params, m_model.period().firstDay);

    // 3. Places count from the paper's corner: the drawable area's corner gets its own offset.
    if (surface.isPrinter()) {
        surface.setScaleLeft(surface.drawableLeft());
        surface.setScaleTop(surface.drawableTop());
    }

    // 4. and 5. The picture rectangle and the picture fitted into it.
    if (!drawPicture(surface, params, m))
        return printerError();

    // 6. and 7. The grid area and the layout's cells.
    const GridArea area = gridAreaOf(params);

    // 8. The year's place on this page.
    const int yearPlace = yearPlaceOf(yearLayout, params, m);

    // 9. The rows and their grids.
    if (gridSettings.day.koyomi.any() && !m_koyomi)
        m_koyomi = std::make_unique<KoyomiCalendar>();
    const MonthGridContext context { m_model, m_holidays, gridSettings, m_messenger,
        gridSettings.day.koyomi.any() ? m_koyomi.get() : nullptr, m_notes, params.layout };
    if (!drawGrids(surface, params, context, area, m, yearPlace, scale))
        return printerFailed(surface) ? printerError() : false;

    // 10. The page is done.
    if (surface.isPrinter() && !surface.newPage())
        return printerError();
    return true;
}

bool PageRenderer::drawPicture(DrawingSurface &surface, const PageParameters &params, const QDate &month)
{
    // Read afresh for every page unless a cache is given.
    const int pictureIndex = m_model.monthIndex(month);
    const QString pictureFile = pictureIndex >= 0 && pictureIndex < CalendarModel::MonthCount
        ? m_model.month(pictureIndex).pictureFile
        : QString();
    if (pictureFile.isEmpty())
        return true;
    QString reason;
    const QSize pixels
        = m_pictures ? m_pictures->pictureSize(pictureFile, &reason) : readPictureSize(pictureFile, &reason);
    if (!pixels.isValid() || pixels.isEmpty()) {
        m_messenger.showInformation(
            QDir::toNativeSeparators(pictureFile) + QStringLiteral("を表示できません。") + reason);
        return !printerFailed(surface);
    }
    const PictureRectangle fitted = fittedPicture(params, pixels);
    const double left = toSurfaceX(surface, params, fitted.left);
    const double top = toSurfaceY(surface, params, fitted.top);
    const double width = toSurfaceX(surface, params, fitted.right - fitted.left);
    const double height = toSurfaceY(surface, params, fitted.bottom - fitted.top);
    if (width > 0 && height > 0) {
        const QSize needed = surface.picturePixelsFor(width, height);
        const LoadedPicture picture
            = m_pictures ? m_pictures->picture(pictureFile, needed) : loadPicture(pictureFile, needed);
        if (picture.isNull())
            m_messenger.showInformation(
                QDir::toNativeSeparators(pictureFile) + QStringLiteral("を表示できません。") + picture.errorString);
        else
            surface.paintPicture(picture.image, left, top, width, height);
    }
    return !printerFailed(surface);
}
