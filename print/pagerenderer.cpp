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
constexpr double TwipsPerMillimetre = 56.69291338582678;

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
    const auto printerError = [this] {
        m_messenger.showError(QStringLiteral("プリンターエラー"));
        return false;
    };

    // 1. The year's place, and everything else the page reads.
    int yearLayout = PrintSettings::read(m_settings).yearLayout;
    const MonthGridSettings gridSettings = MonthGridSettings::read(m_settings);
    const double W = params.paperWidth;
    const double H = params.paperHeight;
    const double scale = W > 0 ? params.surfaceWidth / W : 1;

    // 2. The page's first month.
    const QDate firstMonth = m_model.period().firstDay;
    const QDate month(params.month.year(), params.month.month(), 1);
    QDate m = month;
    if (params.layout == 1) {
        const int k = monthNumber(month) - monthNumber(firstMonth);
        if (k % 2 != 0)
            m = month.addMonths(-1);
    } else if (params.layout == 2) {
        m = QDate(firstMonth.year(), firstMonth.month(), 1);
    }

    // 3. Places count from the paper's corner: the drawable area's corner gets its own offset.
    if (surface.isPrinter()) {
        surface.setScaleLeft(surface.drawableLeft());
        surface.setScaleTop(surface.drawableTop());
    }

    // 4. The picture rectangle.
    double PL = mmToTwips(params.marginLeft);
    const double PT = mmToTwips(params.marginTop);
    double PR = W - mmToTwips(params.marginRight);
    double PB = params.pictureArea * H / 100;

    // 5. The picture, read afresh for every page unless a cache is given.
    const int pictureIndex = m_model.monthIndex(m);
    const QString pictureFile = pictureIndex >= 0 && pictureIndex < CalendarModel::MonthCount
        ? m_model.month(pictureIndex).pictureFile
        : QString();
    if (!pictureFile.isEmpty()) {
        QString reason;
        const QSize pixels
            = m_pictures ? m_pictures->pictureSize(pictureFile, &reason) : readPictureSize(pictureFile, &reason);
        if (!pixels.isValid() || pixels.isEmpty()) {
            m_messenger.showInformation(
                QDir::toNativeSeparators(pictureFile) + QStringLiteral("を表示できません。") + reason);
        } else {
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
            const double left = toSurfaceX(surface, params, PL);
            const double top = toSurfaceY(surface, params, PT);
            const double width = toSurfaceX(surface, params, PR - PL);
            const double height = toSurfaceY(surface, params, PB - PT);
            if (width > 0 && height > 0) {
                const QSize needed = surface.picturePixelsFor(width, height);
                const LoadedPicture picture
                    = m_pictures ? m_pictures->picture(pictureFile, needed) : loadPicture(pictureFile, needed);
                if (picture.isNull())
                    m_messenger.showInformation(QDir::toNativeSeparators(pictureFile)
                        + QStringLiteral("を表示できません。") + picture.errorString);
                else
                    surface.paintPicture(picture.image, left, top, width, height);
            }
        }
        if (printerFailed(surface))
            return printerError();
    }

    // 6. The grid area starts below the picture area's nominal bottom.
    const double GL = mmToTwips(params.marginLeft);
    const double GR = W - mmToTwips(params.marginRight);
    const double GT = std::max<double>(mmToTwips(params.marginTop), params.pictureArea * H / 100);
    const double GB = H - mmToTwips(params.marginBottom);

    // 7. The layout's cells.
    const LayoutShape shape = shapeOf(params.layout);
    const double colW = shape.columns > 0 ? (GR - GL) / shape.columns : 0;
    const double rowH = shape.rows > 0 ? (GB - GT) / shape.rows : 0;

    // 8. The year in the middle only where a page's months share one year.
    if (yearLayout == 3 && (params.layout == 0 || params.layout == 2))
        yearLayout = 1;
    if (yearLayout == 3 && params.layout == 1 && m.month() == 12)
        yearLayout = 1;

    // 9. The rows and their grids.
    if (gridSettings.day.koyomi.any() && !m_koyomi)
        m_koyomi = std::make_unique<KoyomiCalendar>();
    const MonthGridContext context { m_model, m_holidays, gridSettings, m_messenger,
        gridSettings.day.koyomi.any() ? m_koyomi.get() : nullptr };
    QDate gridMonth = m;
    for (int row = 0; row < shape.rows; ++row) {
        const double y = GT + row * rowH;
        if (yearLayout == 3) {
            const FontSpec &titleFont = gridSettings.month.titleFont;
            const QString year = QString::number(gridMonth.year()).rightJustified(4, QLatin1Char('0'));
            surface.setFontSize(fontSizeFloor(titleFont.size * scale));
            surface.setFontBold(titleFont.bold);
            surface.setFontItalic(titleFont.italic);
            surface.setFontName(QStringLiteral("ＭＳ 明朝"));
            surface.print(QStringLiteral(" "));
            surface.setFontName(titleFont.name);
            surface.setForeColor(QColor(0, 0, 0));
            surface.setCurrentX(
                centredLeft(toSurfaceX(surface, params, GL), toSurfaceX(surface, params, GR), surface.textWidth(year)));
            surface.setCurrentY(toSurfaceY(surface, params, y) + surface.textHeight(year));
            surface.print(year);
        }
        for (int column = 0; column < shape.columns; ++column) {
            const double x = GL + column * colW;
            const bool drawn = drawMonthGrid(surface, context, toSurfaceX(surface, params, x + 0.04 * colW),
                toSurfaceY(surface, params, y), toSurfaceX(surface, params, x + 0.96 * colW),
                toSurfaceY(surface, params, y + rowH), gridMonth, yearLayout, scale);
            if (printerFailed(surface))
                return printerError();
            if (!drawn)
                return false;
            gridMonth = gridMonth.addMonths(1);
        }
    }

    // 10. The page is done.
    if (surface.isPrinter() && !surface.newPage())
        return printerError();
    return true;
}
