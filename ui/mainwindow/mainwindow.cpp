// SPDX-License-Identifier: MIT
#include "ui/mainwindow/mainwindow.h"

#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "core/settingsstore.h"
#include "holidays/generalholidayfill.h"
#include "holidays/holidayclass.h"
#include "printer/askaside.h"
#include "printer/printersetup.h"
#include "ui/common/twips.h"
#include "ui/mainwindow/aboutdialog.h"
#include "ui/mainwindow/appicon.h"
#include "ui/mainwindow/helpwindow.h"
#include "ui/mainwindow/mainmenus.h"
#include "ui/mainwindow/mainwindowplacement.h"
#include "ui/monthview/bulkinputdialog.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/memodialog.h"
#include "ui/monthview/monthview.h"
#include "ui/options/optionsdialog.h"
#include "ui/printing/pagesetupdialog.h"
#include "ui/printing/printdialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QTimer>

namespace {
constexpr int clientWidthTwips = 7905;
constexpr int clientHeightTwips = 5835;
constexpr int statusBarHeightTwips = 255;

} // namespace

MainWindow::MainWindow(SettingsStore &settings, Messenger &messenger, const QString &programFolder, QWidget *parent)
    : QMainWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings), m_messenger(messenger), m_programFolder(programFolder),
      m_document(settings, messenger, programFolder), m_model(m_document.model()),
      m_placement(this, [this] { return knownFrameMargins(); }),
      m_help(programFolder + QStringLiteral("/PIKO.hlp"), this, messenger),
      m_ics(m_document, settings, messenger, this, [this](const QString &text) { m_hintPanel->setText(text); })
{
    setObjectName(QStringLiteral("PIKO"));
    m_monthView = new MonthView(m_model, m_document.history(), m_settings, m_messenger, this);
    m_monthView->setFixedSize(Twips::toPixels(QSize(clientWidthTwips, clientHeightTwips - statusBarHeightTwips), this));
    setCentralWidget(m_monthView);
    createMenus();
    const StatusPanels panels = createStatusPanels(statusBar(), clientHeightTwips, statusBarHeightTwips);
    m_hintPanel = panels.hint;
    m_periodPanel = panels.period;
    m_monthView->setStatusPanels(m_hintPanel, m_periodPanel);
    connect(&m_document.history(), &CalendarHistory::calendarChanged, m_monthView, &MonthView::showStep);
    connect(&m_document.history(), &CalendarHistory::availabilityChanged, this, &MainWindow::updateUndoActions);
    updateUndoActions();
}

MainWindow::~MainWindow() = default;

void MainWindow::createMenus()
{
    const MainMenus menus = createMainMenus(menuBar());
    connect(menus.pageSetup, &QAction::triggered, this, &MainWindow::openPageSetup);
    connect(menus.print, &QAction::triggered, this, &MainWindow::openPrint);
    connect(menus.icsImport, &QAction::triggered, this, [this] { m_ics.openImport(); });
    connect(menus.icsExport, &QAction::triggered, this, [this] { m_ics.openExport(); });
    connect(menus.exit, &QAction::triggered, this, &QWidget::close);
    m_undoAction = menus.undo;
    m_redoAction = menus.redo;
    connect(m_undoAction, &QAction::triggered, this, &MainWindow::undo);
    connect(m_redoAction, &QAction::triggered, this, &MainWindow::redo);
    connect(menus.fillGeneralHolidays, &QAction::triggered, this, &MainWindow::fillGeneralHolidays);
    connect(menus.bulkInput, &QAction::triggered, this, &MainWindow::openBulkInput);
    m_dayMenu = menus.dayMenu;
    connect(menus.toggleDay, &QAction::triggered, this, [this] { m_monthView->toggleDay(m_monthView->currentCell()); });
    connect(menus.dayMemo, &QAction::triggered, this, &MainWindow::openDayMemo);
    m_monthView->setDayMenu(m_dayMenu, menus.toggleDay, menus.dayMemo);
    connect(menus.options, &QAction::triggered, this, &MainWindow::openOptions);
    connect(menus.helpContents, &QAction::triggered, this, &MainWindow::openHelpContents);
    connect(menus.about, &QAction::triggered, this, &MainWindow::openAbout);
}

QLabel *MainWindow::statusPanel(int panel) const
{
    return panel == 1 ? m_hintPanel : m_periodPanel;
}

PrinterSetup &MainWindow::printerSetup()
{
    if (!m_printerSetup) {
        // The scheduler is asked aside: the window keeps drawing while it thinks.
        const auto [setup, problem] = askAside(m_messenger, [] {
            QString problem;
            PrinterSetup setup = PrinterSetup::fromSystem(&problem);
            return std::pair { setup, problem };
        });
        m_printerSetup = setup;
        if (!problem.isEmpty())
            m_messenger.showError(problem);
    }
    return *m_printerSetup;
}

std::optional<QMargins> MainWindow::knownFrameMargins() const
{
    return FramePlacement::windowManagerMargins(this);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_placement.watch();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // The icon is drawn at seven sizes; the window manager can have it once
    // the first frame is on the screen.
    if (!m_iconSet) {
        m_iconSet = true;
        QTimer::singleShot(0, this, [this] { setWindowIcon(appIcon()); });
    }
}

void MainWindow::startUp()
{
    m_document.findDataFolder();
    m_placement.place(m_settings);
    setWindowTitle(SettingsStore::appName);
    if (m_settings.isFirstRun())
        m_settings.writeFirstRunDefaults(m_placement.leftTwips(), m_placement.topTwips());
    m_messenger.setBusy(true);
    m_holidays = std::make_unique<HolidayClass>(m_programFolder, m_messenger);
    m_monthView->setHolidayEngine(m_holidays.get());
    m_document.fixPeriod();
    // The tab strip was made with its twelve tabs, one per month of the period.
    m_monthView->setUpMonthTabs();
    m_monthView->showWeekdayHeader();
    m_document.load();
    m_messenger.setBusy(false);
    m_document.offerRecovery();
    m_monthView->selectTab(1);
    m_monthView->refreshMonthView(1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_document.tellAboutTheDataFile();
    m_document.tellIfTheDataCannotBeSaved();
    m_document.tellAboutUnusableStartMonth();
    m_document.tellAboutRescueFiles();
}

bool MainWindow::runClosingSequence()
{
    if (m_closed)
        return true;
    if (m_fillRunning) {
        m_closeRequested = true;
        return false;
    }
    if (!saveWork(m_document.someoneCanAnswer()))
        return false;
    if (m_help.mainHelp())
        m_help.mainHelp()->close();
    m_monthView->setHolidayEngine(nullptr);
    m_holidays.reset();
    m_closed = true;
    return true;
}

void MainWindow::saveForSession()
{
    if (m_closed)
        return;
    saveWork(false);
}

bool MainWindow::saveWork(bool someoneCanAnswer)
{
    // The position goes between the data and the settings, and nowhere when the user stays.
    if (!m_document.saveCalendar(someoneCanAnswer))
        return false;
    if (!isMinimized())
        m_placement.store(m_settings);
    m_document.saveSettings(someoneCanAnswer);
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!runClosingSequence()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::openHelpContents()
{
    m_help.openContents();
}

void MainWindow::openHelpContext(int contextNumber)
{
    m_help.openContext(contextNumber);
}

void MainWindow::openHelpTopic(const QString &anchor)
{
    m_help.openTopic(anchor);
}

void MainWindow::fillGeneralHolidays()
{
    // The fill lets pending events through; a close that arrives meanwhile
    // (a signal, the window manager) waits until the fill is done.
    if (m_document.history().isRecording()) {
        m_messenger.beep();
        return;
    }
    m_fillRunning = true;
    CalendarEdit fill;
    fill.text = generalHolidayFillText();
    fill.change = [this](CalendarModel &model) {
        ::fillGeneralHolidays(
            model, *m_holidays, m_settings, m_messenger, [this](const QString &text) { m_hintPanel->setText(text); },
            [this] { m_monthView->refreshMonthView(m_monthView->selectedTab()); });
    };
    m_document.apply(fill);
    m_fillRunning = false;
    if (m_closeRequested)
        QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::openBulkInput()
{
    BulkInputDialog dialog(
        m_messenger, [this](const CalendarEdit &edit) { return m_document.apply(edit); },
        [this] { m_monthView->refreshMonthView(m_monthView->selectedTab()); },
        [this](int context) { openHelpContext(context); }, this);
    dialog.exec();
}

void MainWindow::openPrint()
{
    PrintDialog::Hooks hooks;
    hooks.showStatus = [this](const QString &text) {
        m_hintPanel->setText(text);
        // Printing holds the event loop; the text must show before it starts.
        m_hintPanel->repaint();
    };
    hooks.showFirstMonth = [this] { m_monthView->refreshMonthView(1); };
    PrintDialog dialog(m_model, m_settings, *m_holidays, m_messenger, printerSetup(), std::move(hooks), this);
    dialog.exec();
}

void MainWindow::openDayMemo()
{
    DayCellPanel *panel = m_monthView->cell(m_monthView->currentCell());
    MemoDialog dialog(
        m_model, m_monthView->currentDay(), panel, [this](const CalendarEdit &edit) { return m_document.apply(edit); },
        this);
    dialog.exec();
}

void MainWindow::openPageSetup()
{
    PageSetupDialog dialog(
        m_settings, m_model, *m_holidays, m_messenger, printerSetup(), m_model.tabMonth(m_monthView->selectedTab()),
        [this](int context) { openHelpContext(context); }, this);
    dialog.exec();
}

void MainWindow::openAbout()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::openOptions()
{
    OptionsDialogHooks hooks;
    hooks.setUpMainWindow = [this] {
        m_monthView->setUpMonthTabs();
        m_monthView->showWeekdayHeader();
    };
    hooks.showFirstMonth = [this] {
        m_monthView->selectTab(1);
        m_monthView->refreshMonthView(1);
    };
    // The restart ends the program the way every close does, saving the data.
    hooks.endProgram = [this] { return close(); };
    hooks.openHelp = [this] { openHelpTopic(QStringLiteral("options")); };
    hooks.openPictureHelp = [this] { openHelpTopic(QStringLiteral("pictures")); };
    hooks.applyEdit = [this](const CalendarEdit &edit) { return m_document.apply(edit); };
    OptionsDialog dialog(m_model, m_settings, m_messenger, std::move(hooks), this);
    dialog.exec();
}

void MainWindow::undo()
{
    m_document.history().undo();
}

void MainWindow::redo()
{
    m_document.history().redo();
}

void MainWindow::updateUndoActions()
{
    m_undoAction->setEnabled(m_document.history().canUndo());
    m_redoAction->setEnabled(m_document.history().canRedo());
}
