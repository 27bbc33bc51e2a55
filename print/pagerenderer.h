// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QtGlobal>

#include <memory>

class CalendarModel;
class DrawingSurface;
class HolidayClass;
class KoyomiCalendar;
class KoyomiNotes;
class Messenger;
class PictureCache;
class SettingsStore;

struct PageParameters
{
    // The first day of the month the page begins with (aligned to the layout by drawPage).
    QDate month;
    // Whole millimetres from the paper's edges.
    qint16 marginTop = 0;
    qint16 marginBottom = 0;
    qint16 marginLeft = 0;
    qint16 marginRight = 0;
    // The picture area's bottom edge, in percent of the paper's height.
    qint16 pictureArea = 0;
    // 0 one month per page, 1 two, 2 twelve.
    qint16 layout = 0;
    // The whole paper on the surface, in surface units.
    float surfaceWidth = 0;
    float surfaceHeight = 0;
    // The printer's paper in twips (W and H of the layout); on the printer
    // equal to surfaceWidth and surfaceHeight, on the preview the page it shows.
    float paperWidth = 0;
    float paperHeight = 0;
};

// Whole millimetres in twips.
float mmToTwips(qint16 mm);
// A place of the printer's page on the surface: itself on the printer, scaled on the preview.
float toSurfaceX(const DrawingSurface &surface, const PageParameters &params, double x);
float toSurfaceY(const DrawingSurface &surface, const PageParameters &params, double y);

// Fills the margins, picture area and layout from section Print, and the
// paper from the printer surface's Width and Height.
PageParameters pageParametersFor(const SettingsStore &settings, const DrawingSurface &printer);

// Composes one calendar page: the month's picture fitted into the picture
// area, the month grids of the layout below it, the year in the middle of a
// two-month page. Keeps no state between calls that would change a page
// (the old calendar it makes is only a store of worked-out days).

class PageRenderer
{
public:
    PageRenderer(
        const SettingsStore &settings, const CalendarModel &model, HolidayClass &holidays, Messenger &messenger);
    ~PageRenderer();

    // Draws one page and, on the printer, ends it (NewPage). False when the
    // job must stop: a grid had no room, or the printer failed ("プリンターエラー"
    // has been shown); the user has been told either way. A picture that
    // cannot be loaded is reported and the page goes on without it.
    bool drawPage(DrawingSurface &surface, const PageParameters &params);

    // Pictures from the cache instead of afresh from their files (the
    // preview, which draws the same page again and again; never the printer).
    void setPictureCache(PictureCache *cache) { m_pictures = cache; }
    // Where a print command collects what the old calendar leaves out.
    void setKoyomiNotes(KoyomiNotes *notes) { m_notes = notes; }

private:
    // The month's picture fitted into the picture area (none when the month
    // has no picture file). False when the printer failed meanwhile.
    bool drawPicture(DrawingSurface &surface, const PageParameters &params, const QDate &month);

    const SettingsStore &m_settings;
    const CalendarModel &m_model;
    HolidayClass &m_holidays;
    Messenger &m_messenger;
    PictureCache *m_pictures = nullptr;
    KoyomiNotes *m_notes = nullptr;
    // Made at the first page that shows the old calendar.
    std::unique_ptr<KoyomiCalendar> m_koyomi;
};
