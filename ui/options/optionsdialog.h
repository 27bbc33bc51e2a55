// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/settingsgroups.h"
#include "ui/options/monthpicturedialog.h"

#include <QColor>
#include <QDate>
#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class ColourSwatch;
class Messenger;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SettingsStore;

// What the options window asks of the main window and of the common dialogs.
struct OptionsDialogHooks
{
    // The month tabs and the weekday header from the new settings (the
    // header keeps the week start the calendar runs with).
    std::function<void()> setUpMainWindow;
    // Select the first month tab and refresh it.
    std::function<void()> showFirstMonth;
    // Close the main window by its closing sequence; false when it stays open.
    std::function<bool()> endProgram;
    std::function<void()> openHelp;
    // The help on month pictures, for the picture file dialog.
    std::function<void()> openPictureHelp;
    // Nothing when the user cancels; the defaults are the program's choosers.
    std::function<std::optional<FontSpec>(const FontSpec &initial, QWidget *parent)> chooseFont;
    std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)> chooseColour;
    PictureFileChooser choosePictureFile;
    // Stores the month's picture and memo from PIKOGM's OK; without it they
    // are not stored.
    ApplyEdit applyEdit;
};

// The start months the slider offers: from two years before the calendar's
// start month to three years after it, as far as their calendars fit the
// supported years.
namespace StartMonthRange {
inline constexpr int monthsBefore = 24;
inline constexpr int monthsAfter = 36;
QDate firstOffered(const QDate &startMonth);
QDate lastOffered(const QDate &startMonth);
// The slider's position of a month.
int positionOf(const QDate &startMonth, const QDate &month);
} // namespace StartMonthRange

// The two restart questions of the OK sequence.
QString weekStartQuestion();
QString startMonthQuestion();
// The month list's row text, "yy/m".
QString monthListRowText(const QDate &month);
// The old-calendar boxes' tooltip: the span of days the old calendar knows.
QString koyomiRangeToolTip();

// PIKOOPT: the options window. It loads its five tabs from the settings and
// the calendar model, stores them on OK and brings the main window up to date.
class OptionsDialog : public QDialog
{
public:
    OptionsDialog(const CalendarModel &model, SettingsStore &settings, Messenger &messenger, OptionsDialogHooks hooks,
        QWidget *parent = nullptr);

    // Set by a click on a week-start button after loading, and by a changed
    // start month at OK, where it means a restart is needed.
    bool weekStartFlag() const { return m_weekStartFlag; }
    // The start month at the slider's position.
    QDate chosenStartMonth() const;
    const FontSpec &fontSpec(int box) const { return m_fontSpecs[static_cast<size_t>(box)]; }

    // Opens the font chooser for box 0 day, 1 memo, 2 month, 3 weekday.
    void chooseFont(int box);
    void chooseColour(int swatch);
    // The month list's press and release at a place in its viewport.
    void monthListPressed(const QPoint &at);
    void monthListReleased(const QPoint &at);
    void okClicked();

    // Two rows taller than the original window, for the old calendar's boxes.
    static QSize sizeTwips() { return QSize(6180, 4830); }

    enum FontBox { DayFont, MemoFont, MonthFont, WeekdayFont };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createYearTab();
    void createMonthTab();
    void createWeekTab();
    void createDayTab();
    void createPictureTab();
    void createButtons();
    QWidget *createPanel(int index, int left, int top, int width, int height);
    QLineEdit *createFontBox(int box, const char *name, QWidget *parent, int left, int top);
    void showPanelOfTab(int tabIndex);

    void load();
    void loadYearTab();
    void loadMonthTab();
    void loadWeekTab();
    void loadDayTab();
    void loadPictureTab();
    void updateHolidayMarkEnabling();
    void startMonthMoved(int position);

    void save();
    void saveYearTab();
    void saveMonthTab();
    void saveWeekTab();
    void saveDayTab();

    void openMonthPicture(QTreeWidgetItem *row);

    const CalendarModel &m_model;
    SettingsStore &m_settings;
    Messenger &m_messenger;
    OptionsDialogHooks m_hooks;

    bool m_weekStartFlag = false;
    std::array<FontSpec, 4> m_fontSpecs {};
    std::array<QLineEdit *, 4> m_fontBoxes {};
    std::array<QWidget *, 6> m_panels {};

    QTabWidget *m_tabStrip = nullptr;
    QLineEdit *m_startMonthText = nullptr;
    QSlider *m_startMonthSlider = nullptr;
    QButtonGroup *m_yearLayout = nullptr;
    std::array<QRadioButton *, 2> m_monthLanguage {};
    QCheckBox *m_monthMemo = nullptr;
    QCheckBox *m_noCurrent = nullptr;
    QCheckBox *m_lineH = nullptr;
    QCheckBox *m_lineV = nullptr;
    QButtonGroup *m_weekStart = nullptr;
    std::array<QRadioButton *, 2> m_weekdayLanguage {};
    std::array<QCheckBox *, 2> m_holidayMarks {};
    QCheckBox *m_maruFit = nullptr;
    QCheckBox *m_memo1 = nullptr;
    QCheckBox *m_memo2 = nullptr;
    // 六曜, 旧暦 and 二十四節気 in the day cells.
    // 六曜, 旧暦, 二十四節気, 雑節, the moon.
    std::array<QCheckBox *, 5> m_koyomiBoxes {};
    std::array<QGroupBox *, 4> m_colourFrames {};
    std::array<ColourSwatch *, 4> m_swatches {};
    QTreeWidget *m_monthList = nullptr;
    QTreeWidgetItem *m_clickedRow = nullptr;
};
