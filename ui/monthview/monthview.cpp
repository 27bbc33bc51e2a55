// SPDX-License-Identifier: MIT
#include "ui/monthview/monthview.h"

#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/calendarnames.h"
#include "core/colourvalue.h"
#include "core/fontmapping.h"
#include "core/messenger.h"
#include "core/settingsgroups.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "holidays/holidaylookup.h"
#include "koyomi/koyomi.h"
#include "koyomi/koyomishown.h"
#include "print/koyomicell.h"
#include "print/paintersurface.h"
#include "ui/common/twips.h"
#include "ui/monthview/daycellaccessible.h"
#include "ui/monthview/daycellpanel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {
const QColor outsideMonth(0x80, 0x80, 0x80);
const QColor insideMonth(0xc0, 0xc0, 0xc0);

// Twelve tabs share the strip's width evenly, so every month stays in view.
class MonthTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;
    void setTabWidth(int width) { m_tabWidth = width; }

protected:
    QSize tabSizeHint(int index) const override
    {
        // The bar asks for every tab's size whenever a tab is added or
        // renamed; a caption's size stays the same while the font and the
        // style do.
        const QString caption = tabText(index);
        auto found = m_captionSizes.constFind(caption);
        if (found == m_captionSizes.constEnd())
            found = m_captionSizes.insert(caption, QTabBar::tabSizeHint(index));
        QSize size = found.value();
        if (m_tabWidth > 0)
            size.setWidth(m_tabWidth);
        return size;
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_captionSizes.clear();
        QTabBar::changeEvent(event);
    }

private:
    int m_tabWidth = 0;
    mutable QHash<QString, QSize> m_captionSizes;
};

// Narrow tabs need less padding than the style gives, or their captions are cut.
class NarrowTabStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

class MonthTabStrip : public QTabWidget
{
public:
    explicit MonthTabStrip(QWidget *parent) : QTabWidget(parent)
    {
        auto *bar = new MonthTabBar(this);
        auto *style = new NarrowTabStyle(QApplication::style()->name());
        style->setParent(bar);
        bar->setStyle(style);
        setTabBar(bar);
        m_bar = bar;
    }
    void setTabWidth(int width) { m_bar->setTabWidth(width); }

private:
    MonthTabBar *m_bar;
};

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
} // namespace

MonthView::MonthView(const CalendarModel &model, CalendarHistory &history, const SettingsStore &settings,
    Messenger &messenger, QWidget *parent)
    : QWidget(parent), m_model(model), m_history(history), m_settings(settings), m_messenger(messenger)
{
    // Every change of the calendar, undone and redone ones too, shows at once.
    connect(&m_history, &CalendarHistory::calendarChanged, this,
        [this](const CalendarChange &change) { showDays(change.dates); });

    auto *tabStrip = new MonthTabStrip(this);
    m_tabStrip = tabStrip;
    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->setGeometry(Twips::toPixels(60, 60, 7755, 5475, this));
    m_tabStrip->setUsesScrollButtons(false);
    m_tabStrip->tabBar()->setElideMode(Qt::ElideNone);
    tabStrip->setTabWidth((m_tabStrip->width() - 4) / 12);
    const QStringList designCaptions = monthNames(false);
    for (const QString &caption : designCaptions)
        m_tabStrip->addTab(new QWidget, caption);
    connect(m_tabStrip, &QTabWidget::currentChanged, this, [this](int index) { refreshMonthView(index + 1); });
    // A click on the tab already selected shows its month too: after printing
    // the grid shows the first month while another tab stays selected.
    connect(m_tabStrip, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == m_tabStrip->currentIndex())
            refreshMonthView(index + 1);
    });

    QFont headerFont = windowFontFor(QStringLiteral("Times New Roman"), 9, true);
    setWindowFamilies(headerFont, QStringLiteral("Times New Roman"), weekdayNames(false));
    for (int k = 0; k < 7; ++k) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("YOUBI(%1)").arg(k));
        box->setGeometry(Twips::toPixels(180 + 1080 * k, 420, 1035, 330, this));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        box->setFont(headerFont);
        box->setCursor(Qt::ArrowCursor);
        // A header to read, not a text to edit: the mouse goes through it, so
        // its text can never be selected, and it never takes the focus.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setTextMargins(0, 0, 0, 0);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, insideMonth);
        box->setPalette(palette);
        box->installEventFilter(this);
        m_weekdays[static_cast<size_t>(k)] = box;
    }

    for (int i = 0; i < CalendarModel::GridCellCount; ++i) {
        auto *cell = new DayCellPanel(i, this);
        cell->setGeometry(Twips::toPixels(180 + 1080 * (i % 7), 780 + 780 * (i / 7), 1035, 735, this));
        connect(cell, &DayCellPanel::hovered, this, [this](int index) { m_currentCell = index; });
        connect(cell, &DayCellPanel::clicked, this, &MonthView::toggleDay);
        connect(cell, &DayCellPanel::rightPressed, this, &MonthView::showDayMenu);
        // A click puts the keyboard's focus frame on the cell too.
        connect(cell, &DayCellPanel::pressed, this, [this](int index) { setFocusCell(index, true); });
        connect(cell, &DayCellPanel::focusEntered, this, [this](int index) { m_focusCell = index; });
        cell->installEventFilter(this);
        m_cells[static_cast<size_t>(i)] = cell;
    }

    // The month tabs by keyboard, wherever the focus is in the view.
    auto *previousMonth = new QAction(this);
    previousMonth->setObjectName(QStringLiteral("previousMonth"));
    previousMonth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    previousMonth->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(previousMonth, &QAction::triggered, this, [this] { selectNeighbourTab(-1); });
    addAction(previousMonth);
    auto *nextMonth = new QAction(this);
    nextMonth->setObjectName(QStringLiteral("nextMonth"));
    nextMonth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    nextMonth->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(nextMonth, &QAction::triggered, this, [this] { selectNeighbourTab(1); });
    addAction(nextMonth);
}

MonthView::~MonthView() = default;

int focusCellAfterKey(int cell, int key, Qt::KeyboardModifiers modifiers)
{
    constexpr int columns = 7;
    constexpr int last = CalendarModel::GridCellCount - 1;
    const bool control = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Left:
        return std::max(0, cell - 1);
    case Qt::Key_Right:
        return std::min(last, cell + 1);
    case Qt::Key_Up:
        return cell >= columns ? cell - columns : cell;
    case Qt::Key_Down:
        return cell + columns <= last ? cell + columns : cell;
    case Qt::Key_Home:
        return control ? 0 : cell - cell % columns;
    case Qt::Key_End:
        return control ? last : cell - cell % columns + columns - 1;
    default:
        return -1;
    }
}

void MonthView::setStatusPanels(QLabel *hintPanel, QLabel *periodPanel)
{
    m_hintPanel = hintPanel;
    m_periodPanel = periodPanel;
}

void MonthView::setDayMenu(QMenu *menu, QAction *toggleAction, QAction *memoAction)
{
    m_dayMenu = menu;
    m_toggleAction = toggleAction;
    m_memoAction = memoAction;
}

QStringList MonthView::monthNames(bool japanese)
{
    if (japanese)
        return { QStringLiteral("１月"), QStringLiteral("２月"), QStringLiteral("３月"), QStringLiteral("４月"),
            QStringLiteral("５月"), QStringLiteral("６月"), QStringLiteral("７月"), QStringLiteral("８月"),
            QStringLiteral("９月"), QStringLiteral("10月"), QStringLiteral("11月"), QStringLiteral("12月") };
    return { QStringLiteral("Jan."), QStringLiteral("Feb."), QStringLiteral("Mar."), QStringLiteral("Apr."),
        QStringLiteral("May"), QStringLiteral("Jun."), QStringLiteral("Jul."), QStringLiteral("Aug."),
        QStringLiteral("Sep."), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec.") };
}

void MonthView::setUpMonthTabs()
{
    const MonthSettings month = MonthSettings::read(m_settings);
    const QStringList names = monthNames(month.japaneseNames);
    QFont tabFont = m_tabStrip->tabBar()->font();
    setWindowFamilies(tabFont, month.titleFont.name, names);
    m_tabStrip->tabBar()->setFont(tabFont);
    for (int k = 1; k <= 12; ++k) {
        const QDate m = m_model.tabMonth(k);
        m_tabStrip->setTabText(k - 1, names[m.month() - 1]);
        m_tabStrip->setTabToolTip(k - 1, SettingText::fromMonth(m));
    }
    if (m_periodPanel) {
        const CalendarPeriod &period = m_model.period();
        m_periodPanel->setText(period.firstDay.toString(QStringLiteral("yy/M")) + QStringLiteral("～")
            + period.lastDay.toString(QStringLiteral("yy/M")));
    }
}

void MonthView::showWeekdayHeader()
{
    const WeekDaySettings week = WeekDaySettings::read(m_settings);
    const DaySettings day = DaySettings::read(m_settings);
    const QStringList names = weekdayNames(week.japaneseNames);
    for (int k = 0; k < 7; ++k) {
        const int w = (m_model.weekStart() + k) % 7;
        QLineEdit *box = m_weekdays[static_cast<size_t>(k)];
        QFont boxFont = box->font();
        setWindowFamilies(boxFont, week.font.name, names);
        box->setFont(boxFont);
        box->setText(names[w]);
        setTextColour(box,
            ColourValue::toColor(w == 0 ? day.sundayColour
                    : w == 6            ? day.saturdayColour
                                        : day.weekdayColour));
    }
}

void MonthView::refreshMonthView(int tabIndex)
{
    BusyPointer busy(m_messenger);
    const QDate m = SettingText::parseMonth(m_tabStrip->tabToolTip(tabIndex - 1));
    if (!m.isValid())
        return;
    if (m_hintPanel)
        m_hintPanel->setText(QStringLiteral("Ｆ１を押すとヘルプが表示されます。　")
            + m.toString(QStringLiteral("yyyy/M")) + QStringLiteral("を処理中です。"));
    m_gridStartDate = weekStartOnOrBefore(m, m_model.weekStart());
    const DaySettings day = DaySettings::read(m_settings);
    const HolidaySettings holiday = HolidaySettings::read(m_settings);
    m_dayColours = DayColours::from(day, holiday);
    m_koyomiShown = day.koyomi;
    if (m_koyomiShown.any() && !m_koyomi)
        m_koyomi = std::make_unique<KoyomiCalendar>();

    // A day font too large for the cells is fitted to them, as a grid on paper is.
    const QFont numberFont = m_cells.front()->fittedNumberFont(
        windowFontFor(day.dayFont.name, day.dayFont.size, day.dayFont.bold, day.dayFont.italic));
    m_shownMonth = m;
    if (m_focusCell < 0)
        setFocusCell(static_cast<int>(m_gridStartDate.daysTo(m)), false);
    const QDate monthEnd = m.addMonths(1).addDays(-1);
    for (int i = 0; i < CalendarModel::GridCellCount; ++i) {
        const QDate d = m_gridStartDate.addDays(i);
        const bool outside = d < m || d > monthEnd;
        DayCellPanel *panel = m_cells[static_cast<size_t>(i)];
        panel->setNumberFont(numberFont);
        panel->setBackground(outside ? outsideMonth : insideMonth);
        panel->setCaption(QString::number(d.day()));
    }
    layOutKoyomi(day, holiday);
    for (int i = 0; i < CalendarModel::GridCellCount; ++i)
        showCell(i, day, holiday);
    if (m_memoAction)
        m_memoAction->setEnabled(day.memo1Shown || day.memo2Shown);
}

void MonthView::toggleDay(int cellIndex)
{
    // A long command lets events through; a click meanwhile changes nothing.
    if (m_history.isRecording()) {
        m_messenger.beep();
        return;
    }
    ::toggleDay(m_history, m_model, m_gridStartDate.addDays(cellIndex));
}

int MonthView::cellOf(const QDate &date) const
{
    if (!m_gridStartDate.isValid())
        return -1;
    const qint64 offset = m_gridStartDate.daysTo(date);
    return offset >= 0 && offset < CalendarModel::GridCellCount ? static_cast<int>(offset) : -1;
}

void MonthView::showDays(const QList<QDate> &dates)
{
    const DaySettings day = DaySettings::read(m_settings);
    const HolidaySettings holiday = HolidaySettings::read(m_settings);
    // A memo or a mark may give the old calendar other places in every cell.
    if (layOutKoyomi(day, holiday)) {
        for (int i = 0; i < CalendarModel::GridCellCount; ++i)
            showCell(i, day, holiday);
        return;
    }
    for (const QDate &date : dates) {
        const int i = cellOf(date);
        if (i >= 0)
            showCell(i, day, holiday);
    }
}

bool MonthView::layOutKoyomi(const DaySettings &day, const HolidaySettings &holiday)
{
    std::shared_ptr<const KoyomiGridLayout> layout;
    if (m_koyomiShown.any() && m_gridStartDate.isValid()) {
        std::vector<KoyomiDay> days;
        std::vector<KoyomiDay> circledDays;
        bool memo1 = false;
        bool memo2 = false;
        for (int i = 0; i < CalendarModel::GridCellCount; ++i) {
            const QDate d = m_gridStartDate.addDays(i);
            days.push_back(m_koyomi->dayOf(d));
            const DayCell *cell = m_model.cellAt(d);
            memo1 = memo1 || (cell && day.memo1Shown && !cell->memo1.isEmpty());
            memo2 = memo2 || (cell && day.memo2Shown && !cell->memo2.isEmpty());
            // As showCell shows the circle.
            if (holiday.circles && cell && cell->isHoliday())
                circledDays.push_back(days.back());
        }
        const DayCellPanel *first = m_cells.front();
        // Measured at the cells' resolution.
        QImage measure(1, 1, QImage::Format_ARGB32_Premultiplied);
        measure.setDotsPerMeterX(qRound(first->logicalDpiX() / 0.0254));
        measure.setDotsPerMeterY(qRound(first->logicalDpiY() / 0.0254));
        QPainterSurface surface(&measure);
        const double leastPoints = KoyomiLeastPixels * 72.0 / first->logicalDpiY();
        layout = std::make_shared<const KoyomiGridLayout>(
            layoutKoyomiGrid(surface, first->koyomiShape(memo1, memo2, !circledDays.empty()), days, circledDays,
                m_koyomiShown, KoyomiScreenPoints, leastPoints));
    }
    const bool same = (!layout && !m_koyomiLayout) || (layout && m_koyomiLayout && *layout == *m_koyomiLayout);
    if (!same)
        m_koyomiLayout = layout;
    return !same;
}

// The number colour, the circle and the memo lines of a cell, from the model
// and the marking settings as they are now.
void MonthView::showCell(int cellIndex, const DaySettings &day, const HolidaySettings &holiday)
{
    const QDate d = m_gridStartDate.addDays(cellIndex);
    DayCellPanel *panel = m_cells[static_cast<size_t>(cellIndex)];
    const DayCell *cell = m_model.cellAt(d);
    const bool flagged = cell && cell->isHoliday();
    panel->setNumberColour(colourOf(d));
    panel->setCircleShown(holiday.circles && flagged);
    const QString line1 = day.memo1Shown && cell ? cell->memo1 : QString();
    const QString line2 = day.memo2Shown && cell ? cell->memo2 : QString();
    panel->setMemoLines(line1, line2);
    const KoyomiDay koyomi = m_koyomiLayout ? m_koyomi->dayOf(d) : KoyomiDay();
    panel->setKoyomi(koyomi, m_koyomiLayout);
    const KoyomiShown spoken = m_koyomiLayout ? m_koyomiLayout->shown() : KoyomiShown();
    panel->setAccessibleDay(dayCellAccessibleName(d),
        dayCellAccessibleDescription(redDayText(d, flagged), line1, line2, koyomiSpokenText(koyomi, spoken)), flagged);
}

void MonthView::setFocusCell(int cellIndex, bool takeFocus)
{
    if (cellIndex < 0 || cellIndex >= CalendarModel::GridCellCount)
        return;
    // Only the focus cell takes the focus, so Tab reaches the grid once and
    // goes on from it, and the arrows move within it.
    if (m_focusCell >= 0 && m_focusCell != cellIndex)
        m_cells[static_cast<size_t>(m_focusCell)]->setFocusPolicy(Qt::NoFocus);
    m_focusCell = cellIndex;
    DayCellPanel *panel = m_cells[static_cast<size_t>(cellIndex)];
    panel->setFocusPolicy(Qt::StrongFocus);
    if (takeFocus)
        panel->setFocus(Qt::OtherFocusReason);
}

bool MonthView::cellKeyPressed(int cellIndex, QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int moved = focusCellAfterKey(cellIndex, event->key(), modifiers);
    if (moved >= 0 && (modifiers & ~Qt::ControlModifier) == Qt::NoModifier) {
        setFocusCell(moved, true);
        m_currentCell = moved;
        return true;
    }
    if (modifiers != Qt::NoModifier && !(modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10))
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
        if (!event->isAutoRepeat()) {
            m_currentCell = cellIndex;
            toggleDay(cellIndex);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) {
            m_currentCell = cellIndex;
            if (m_memoAction && m_memoAction->isEnabled())
                m_memoAction->trigger();
            else
                m_messenger.beep();
        }
        return true;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        showDayMenuAtCell(cellIndex);
        return true;
    default:
        return false;
    }
}

void MonthView::showDayMenuAtCell(int cellIndex)
{
    m_currentCell = cellIndex;
    DayCellPanel *panel = m_cells[static_cast<size_t>(cellIndex)];
    showDayMenu(cellIndex, panel->mapToGlobal(QPoint(panel->width() / 2, panel->height() / 2)));
}

void MonthView::selectNeighbourTab(int step)
{
    const int tab = selectedTab() + step;
    if (tab >= 1 && tab <= m_tabStrip->count())
        selectTab(tab);
}

void MonthView::showDayMenu(int cellIndex, const QPoint &globalPosition)
{
    const DayCell *cell = m_model.cellAt(m_gridStartDate.addDays(cellIndex));
    if (!cell || !m_dayMenu)
        return;
    m_toggleAction->setText(cell->isHoliday() ? QStringLiteral("平日にする(&F)") : QStringLiteral("休日にする(&F)"));
    m_dayMenu->popup(globalPosition);
}

QString MonthView::redDayText(const QDate &date, bool flagged) const
{
    // Red: a marked day, a Sunday or a day a rule makes a holiday.
    QString name;
    const bool rule = m_holidays && holidayOf(*m_holidays, date, &name);
    return dayCellRedDayText(flagged || weekdayNumber(date) == 1 || rule, rule ? name : QString());
}

QColor MonthView::colourOf(const QDate &date) const
{
    if (!m_holidays)
        return palette().color(QPalette::WindowText);
    return ColourValue::toColor(dayColor(date, m_model, m_dayColours, *m_holidays));
}

int MonthView::selectedTab() const
{
    return m_tabStrip->currentIndex() + 1;
}

void MonthView::selectTab(int tabIndex)
{
    m_tabStrip->setCurrentIndex(tabIndex - 1);
}

bool MonthView::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *panel = qobject_cast<DayCellPanel *>(watched)) {
        if (event->type() == QEvent::KeyPress)
            return cellKeyPressed(panel->index(), static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            showDayMenuAtCell(panel->index());
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // The header never keeps the focus.
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit *>(watched))
        m_tabStrip->tabBar()->setFocus();
    return QWidget::eventFilter(watched, event);
}

void MonthView::showStep(const CalendarChange &change)
{
    if (change.kind == CalendarChange::Kind::Done)
        return;
    // A day that the grid does not show is brought into view with its month.
    // (Days before or after the period show in the first or the last grid.)
    if (change.dates.size() == 1 && cellOf(change.dates.first()) < 0) {
        const int index = std::clamp(m_model.monthIndex(change.dates.first()), 0, CalendarModel::MonthCount - 1);
        selectTab(index + 1);
    }
    if (m_hintPanel)
        m_hintPanel->setText(change.kind == CalendarChange::Kind::Undone ? undoneStatusText(change.text)
                                                                         : redoneStatusText(change.text));
}
