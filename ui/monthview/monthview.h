// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsgroups.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <memory>

class KoyomiCalendar;
struct KoyomiGridLayout;
class CalendarHistory;
struct CalendarChange;
class CalendarModel;
class DayCellPanel;
struct DaySettings;
class HolidayClass;
struct HolidaySettings;
class Messenger;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class SettingsStore;

// Where the focus frame goes from a cell of the 6 x 7 grid by a key: arrows by
// one day or one week, Home and End to the row's ends, with Ctrl to the grid's
// first and last cell; it stays at the grid's edges. -1 for any other key.
int focusCellAfterKey(int cell, int key, Qt::KeyboardModifiers modifiers);

// The month tabs, the weekday header and the 42 day cells of the selected month.
class MonthView : public QWidget
{
    Q_OBJECT

public:
    MonthView(const CalendarModel &model, CalendarHistory &history, const SettingsStore &settings, Messenger &messenger,
        QWidget *parent = nullptr);
    ~MonthView() override;

    // The holiday engine behind the day colours; the view shows no colours without it.
    void setHolidayEngine(HolidayClass *holidays) { m_holidays = holidays; }

    // Where the view writes its hint (panel 1) and the period (panel 2).
    void setStatusPanels(QLabel *hintPanel, QLabel *periodPanel);
    // The pop-up menu of the day cells and its two items.
    void setDayMenu(QMenu *menu, QAction *toggleAction, QAction *memoAction);

    void setUpMonthTabs();
    // The header for the week start the calendar runs with.
    void showWeekdayHeader();
    void refreshMonthView(int tabIndex);
    void toggleDay(int cellIndex);
    // Brings the cells that show these dates up to date with the model.
    void showDays(const QList<QDate> &dates);
    // The cell that shows a date in the current grid, or -1.
    int cellOf(const QDate &date) const;
    // The first date of the grid shown.
    QDate gridStartDate() const { return m_gridStartDate; }
    // The cell the day menu and the memo window work on: the one under the
    // mouse, or the one a key was pressed in.
    int currentCell() const { return m_currentCell; }
    void setCurrentCell(int cellIndex) { m_currentCell = cellIndex; }
    QDate currentDay() const { return m_gridStartDate.addDays(m_currentCell); }
    // The cell with the keyboard's focus frame (the one Tab reaches).
    int focusCell() const { return m_focusCell; }
    void setFocusCell(int cellIndex, bool takeFocus);
    void showDayMenu(int cellIndex, const QPoint &globalPosition);

    // 1 to 12.
    int selectedTab() const;
    void selectTab(int tabIndex);
    // After an undo or a redo: its day brought into view, the step named in the hint panel.
    void showStep(const CalendarChange &change);
    QTabWidget *tabStrip() const { return m_tabStrip; }
    DayCellPanel *cell(int index) const { return m_cells[static_cast<size_t>(index)]; }
    QLineEdit *weekdayBox(int column) const { return m_weekdays[static_cast<size_t>(column)]; }
    // The day numbers' colours, as the settings held them at the last refresh.
    const DayColours &dayColours() const { return m_dayColours; }

    static QStringList monthNames(bool japanese);

private:
    QColor colourOf(const QDate &date) const;
    // The first line of a cell's accessible description.
    QString redDayText(const QDate &date, bool flagged) const;
    void showCell(int cellIndex, const DaySettings &day, const HolidaySettings &holiday);
    // Lays the old calendar out anew for the grid's days, memo lines and
    // circles; true when the places changed.
    bool layOutKoyomi(const DaySettings &day, const HolidaySettings &holiday);
    bool cellKeyPressed(int cellIndex, QKeyEvent *event);
    void showDayMenuAtCell(int cellIndex);
    void selectNeighbourTab(int step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Read only: every change goes through the history.
    const CalendarModel &m_model;
    CalendarHistory &m_history;
    const SettingsStore &m_settings;
    HolidayClass *m_holidays = nullptr;
    Messenger &m_messenger;
    QTabWidget *m_tabStrip;
    std::array<QLineEdit *, 7> m_weekdays {};
    std::array<DayCellPanel *, 42> m_cells {};
    QLabel *m_hintPanel = nullptr;
    QLabel *m_periodPanel = nullptr;
    QMenu *m_dayMenu = nullptr;
    QAction *m_toggleAction = nullptr;
    QAction *m_memoAction = nullptr;
    // The first day of the month the grid shows.
    QDate m_shownMonth;
    QDate m_gridStartDate;
    int m_currentCell = 0;
    int m_focusCell = -1;
    DayColours m_dayColours;
    // The old calendar's items of the last refresh, and the calendar, made
    // when one of them is first turned on.
    KoyomiShown m_koyomiShown;
    std::unique_ptr<KoyomiCalendar> m_koyomi;
    std::shared_ptr<const KoyomiGridLayout> m_koyomiLayout;
};
