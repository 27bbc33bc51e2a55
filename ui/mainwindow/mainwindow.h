// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendardocument.h"
#include "printer/printersetup.h"
#include "ui/icalendar/icalendarmenucommands.h"
#include "ui/mainwindow/helpwindow.h"
#include "ui/mainwindow/mainwindowplacement.h"

#include <QMainWindow>
#include <QMargins>

#include <memory>
#include <optional>

class CalendarModel;
class HolidayClass;
class Messenger;
class MonthView;
class QLabel;
class QMenu;
class SettingsStore;

// PIKO: the main window. It runs the start-up and closing sequences, owns the
// holiday engine and the help window, and opens every other window from its menu.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(SettingsStore &settings, Messenger &messenger, const QString &programFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Steps 2 to 15 of the start-up; the single-instance check is the caller's.
    void startUp();
    // Saves and releases; false when saving failed and the user chose to stay,
    // or when a running command must end first (the window then closes after it).
    bool runClosingSequence();
    bool hasClosed() const { return m_closed; }
    // The session manager saves: PIKO.CSV and the window position are written
    // and nothing ends; the closing sequence still runs when the program ends.
    void saveForSession();
    // The open calendar: its loading, saving, recovery copy and history.
    CalendarDocument &document() { return m_document; }
    MonthView *monthView() const { return m_monthView; }
    HolidayClass *holidayEngine() const { return m_holidays.get(); }
    QLabel *statusPanel(int panel) const;
    HelpWindow *helpWindow() const { return m_help.mainHelp(); }
    // The printer and paper of this run, shared by printing and the page setup;
    // read from the system at its first use.
    PrinterSetup &printerSetup();
    // The ファイル menu's iCalendar import and export.
    IcsCommands &icsCommands() { return m_ics; }

    void openHelpContents();
    void openHelpContext(int contextNumber);
    void openHelpTopic(const QString &anchor);
    void fillGeneralHolidays();
    void openBulkInput();
    void openPrint();
    void openDayMemo();
    void openPageSetup();
    void openAbout();
    void openOptions();
    void undo();
    void redo();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The window manager's frame around the window, once it is known.
    virtual std::optional<QMargins> knownFrameMargins() const;

private:
    void createMenus();
    bool saveWork(bool someoneCanAnswer);
    void updateUndoActions();

    SettingsStore &m_settings;
    Messenger &m_messenger;
    const QString m_programFolder;
    std::unique_ptr<HolidayClass> m_holidays;
    CalendarDocument m_document;
    // The calendar as the windows read it; it changes through m_document only.
    const CalendarModel &m_model;
    MainWindowPlacement m_placement;
    HelpOpener m_help;
    IcsCommands m_ics;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    MonthView *m_monthView;
    QLabel *m_hintPanel = nullptr;
    QLabel *m_periodPanel = nullptr;
    std::optional<PrinterSetup> m_printerSetup;
    QMenu *m_dayMenu = nullptr;
    bool m_closed = false;
    bool m_iconSet = false;
    bool m_fillRunning = false;
    bool m_closeRequested = false;
};
