// SPDX-License-Identifier: MIT
#include "ui/mainwindow/mainwindow.h"

#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "core/settingsstore.h"
#include "holidays/generalholidayfill.h"
#include "holidays/holidayclass.h"
#include "ui/common/frameplacement.h"
#include "ui/common/twips.h"
#include "ui/mainwindow/aboutdialog.h"
#include "ui/mainwindow/appicon.h"
#include "ui/mainwindow/helpwindow.h"
#include "ui/monthview/bulkinputdialog.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/memodialog.h"
#include "ui/monthview/monthview.h"
#include "ui/options/optionsdialog.h"
#include "ui/printing/pagesetupdialog.h"
#include "ui/printing/printdialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int clientWidthTwips = 7905;
constexpr int clientHeightTwips = 5835;
constexpr int statusBarHeightTwips = 255;

QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The largest size of the font whose line fits into the given height.
QFont fontFittingHeight(QFont font, int height)
{
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > 1 && QFontMetrics(font).height() > height)
        font.setPixelSize(--pixels);
    return font;
}

bool windowsMayBePlaced()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

MainWindow::MainWindow(
    SettingsStore &settings, CalendarModel &model, Messenger &messenger, const QString &programFolder, QWidget *parent)
    : QMainWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings), m_model(model), m_messenger(messenger), m_programFolder(programFolder),
      m_document(model, settings, messenger, programFolder)
{
    setObjectName(QStringLiteral("PIKO"));
    m_monthView = new MonthView(m_model, m_document.history(), m_settings, m_messenger, this);
    m_monthView->setFixedSize(Twips::toPixels(QSize(clientWidthTwips, clientHeightTwips - statusBarHeightTwips), this));
    setCentralWidget(m_monthView);
    createMenus();
    createStatusBar();
    m_monthView->setStatusPanels(m_hintPanel, m_periodPanel);
    connect(&m_document.history(), &CalendarHistory::calendarChanged, this, &MainWindow::showUndoneOrRedone);
    connect(&m_document.history(), &CalendarHistory::availabilityChanged, this, &MainWindow::updateUndoActions);
    updateUndoActions();
}

MainWindow::~MainWindow() = default;

void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    QMenu *file = addMenu(bar, "m_FILE", QStringLiteral("ﾌｧｲﾙ(&F)"));
    connect(addItem(file, "m_FILE_PAGE", QStringLiteral("ﾍﾟｰｼﾞ設定(&T)")), &QAction::triggered, this,
        &MainWindow::openPageSetup);
    connect(
        addItem(file, "m_FILE_PRINT", QStringLiteral("印刷(&P)")), &QAction::triggered, this, &MainWindow::openPrint);
    file->addSeparator()->setObjectName(QStringLiteral("m_FILE_dum"));
    QAction *exit = addItem(file, "m_FILE_X", QStringLiteral("終了(&X)"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = addMenu(bar, "m_EDIT", QStringLiteral("編集(&E)"));
    m_undoAction = addItem(edit, "m_EDIT_UNDO", QStringLiteral("元に戻す(&U)"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undoAction, &QAction::triggered, this, &MainWindow::undo);
    m_redoAction = addItem(edit, "m_EDIT_REDO", QStringLiteral("やり直し(&R)"));
    m_redoAction->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    connect(m_redoAction, &QAction::triggered, this, &MainWindow::redo);
    edit->addSeparator()->setObjectName(QStringLiteral("m_EDIT_dum"));
    connect(addItem(edit, "m_EDIT_DEFAULT", QStringLiteral("一般的な休日をセットする(&D)")), &QAction::triggered, this,
        &MainWindow::fillGeneralHolidays);
    connect(addItem(edit, "m_EDIT_AUTO", QStringLiteral("休日の一括入力(&A)")), &QAction::triggered, this,
        &MainWindow::openBulkInput);
    // The day cells' pop-up menu lives in the edit menu but never shows there.
    m_dayMenu = edit->addMenu(QStringLiteral("m_EDIT_RightClick"));
    m_dayMenu->setObjectName(QStringLiteral("m_EDIT_RightClick"));
    m_dayMenu->menuAction()->setObjectName(QStringLiteral("m_EDIT_RightClick"));
    m_dayMenu->menuAction()->setVisible(false);
    QAction *toggle = addItem(m_dayMenu, "m_EDIT_FF", QStringLiteral("休日にする(&F)"));
    QAction *memo = addItem(m_dayMenu, "m_EDIT_m", QStringLiteral("メモの入力(&M)"));
    connect(toggle, &QAction::triggered, this, [this] { m_monthView->toggleDay(m_model.currentCell); });
    connect(memo, &QAction::triggered, this, &MainWindow::openDayMemo);
    m_monthView->setDayMenu(m_dayMenu, toggle, memo);

    QAction *options = bar->addAction(QStringLiteral("設定(&S)"));
    options->setObjectName(QStringLiteral("m_MENU_OPT"));
    connect(options, &QAction::triggered, this, &MainWindow::openOptions);
    // An empty item stands between the options command and the help menu.
    QAction *spacer = bar->addAction(QString());
    spacer->setObjectName(QStringLiteral("m_dum1"));

    QMenu *help = addMenu(bar, "m_HELP", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    QAction *contents = addItem(help, "m_HELP_CONTENTS", QStringLiteral("目次･ﾄｯﾋﾟｸの検索(&C)"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WindowShortcut);
    connect(contents, &QAction::triggered, this, &MainWindow::openHelpContents);
    help->addSeparator()->setObjectName(QStringLiteral("m_HELP_dum"));
    connect(addItem(help, "m_HELP_VER", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)")), &QAction::triggered, this,
        &MainWindow::openAbout);
}

void MainWindow::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_hintPanel = new QLabel(bar);
    m_hintPanel->setObjectName(QStringLiteral("StatusBar1.Panels(1)"));
    m_periodPanel = new QLabel(bar);
    m_periodPanel->setObjectName(QStringLiteral("StatusBar1.Panels(2)"));
    m_periodPanel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_hintPanel, 1);
    bar->addPermanentWidget(m_periodPanel);
    // The bar keeps its place at the bottom of the client area; its text is
    // set in a font that fits the panels, not the other way round.
    const int height
        = Twips::toPixelsY(clientHeightTwips, this) - Twips::toPixelsY(clientHeightTwips - statusBarHeightTwips, this);
    bar->setFixedHeight(height);
    const int margin
        = bar->sizeHint().height() - std::max(m_hintPanel->sizeHint().height(), bar->fontMetrics().height());
    bar->setFont(fontFittingHeight(bar->font(), height - std::max(0, margin)));
    m_periodPanel->setMinimumWidth(m_periodPanel->fontMetrics().horizontalAdvance(QStringLiteral("0000/00～0000/00")));
}

QLabel *MainWindow::statusPanel(int panel) const
{
    return panel == 1 ? m_hintPanel : m_periodPanel;
}

PrinterSetup &MainWindow::printerSetup()
{
    if (!m_printerSetup)
        m_printerSetup = PrinterSetup::fromSystem();
    return *m_printerSetup;
}

void MainWindow::placeWindow()
{
    // Far beyond any desktop, a stored value only has to stay far off.
    const auto sane = [](double twips) { return std::clamp(twips, -1e7, 1e7); };
    m_placedLeftTwips = m_settings.decimalNumber(Keys::PosLeft);
    m_placedTopTwips = m_settings.decimalNumber(Keys::PosTop);
    m_placedPixels
        = QPoint(Twips::toPixelsX(sane(m_placedLeftTwips), this), Twips::toPixelsY(sane(m_placedTopTwips), this));
    if (!windowsMayBePlaced())
        return;
    const QPoint reachable = onSomeScreen(m_placedPixels);
    if (reachable != m_placedPixels) {
        // Left where a removed monitor was, or typed by hand: bring it back,
        // and store where it now is.
        m_placedPixels = reachable;
        m_placedLeftTwips = std::round(reachable.x() * Twips::perPixelX(this));
        m_placedTopTwips = std::round(reachable.y() * Twips::perPixelY(this));
    }
    if (!m_placement)
        m_placement = new FramePlacement(
            this, [this] { return knownFrameMargins(); },
            [this](const QMargins &frameMargins) { placeFrameAt(frameMargins); });
    // The size the window opens with, for the client's geometry.
    layout()->activate();
    m_placement->place();
}

std::optional<QMargins> MainWindow::knownFrameMargins() const
{
    return FramePlacement::windowManagerMargins(this);
}

void MainWindow::placeFrameAt(const QMargins &frameMargins)
{
    // The client area is what is set, inside the frame, so the frame stands
    // at its place whether the window manager has framed the window yet or
    // not.
    m_placedClient = m_placedPixels + QPoint(frameMargins.left(), frameMargins.top());
    const QRect inner(m_placedClient, size());
    if (geometry() != inner)
        setGeometry(inner);
}

QPoint MainWindow::onSomeScreen(const QPoint &topLeft) const
{
    // The frame as it will be: the client's size, and a caption above it.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize outer = sizeHint() + QSize(0, caption);
    // The caption must show far enough to be taken with the mouse.
    const QRect captionStrip(topLeft, QSize(outer.width(), caption));
    const int enough = std::min(outer.width(), 64);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = captionStrip.intersected(screen->availableGeometry());
        if (shown.width() >= enough && shown.height() >= caption / 2)
            return topLeft;
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return topLeft;
    const QRect area = primary->availableGeometry();
    const auto clampInto = [](int value, int low, int length, int size) {
        return std::clamp(value, low, std::max(low, low + length - size));
    };
    return QPoint(clampInto(topLeft.x(), area.left(), area.width(), outer.width()),
        clampInto(topLeft.y(), area.top(), area.height(), outer.height()));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placement)
        m_placement->watch();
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

void MainWindow::storeWindowPosition()
{
    // A client area still where it was put is a window still at its place,
    // whatever the frame around it turned out to be.
    QPoint now = m_placedPixels;
    if (windowsMayBePlaced() && geometry().topLeft() != m_placedClient)
        now = pos();
    double left = m_placedLeftTwips;
    double top = m_placedTopTwips;
    if (now.x() != m_placedPixels.x())
        left = std::round(now.x() * Twips::perPixelX(this));
    if (now.y() != m_placedPixels.y())
        top = std::round(now.y() * Twips::perPixelY(this));
    m_settings.saveTwips(Keys::PosLeft, left);
    m_settings.saveTwips(Keys::PosTop, top);
}

void MainWindow::startUp()
{
    m_document.findDataFolder();
    placeWindow();
    setWindowTitle(SettingsStore::appName);
    if (m_settings.isFirstRun())
        m_settings.writeFirstRunDefaults(m_placedLeftTwips, m_placedTopTwips);
    m_messenger.setBusy(true);
    m_holidays = std::make_unique<HolidayClass>(m_programFolder, m_messenger);
    m_monthView->setHolidayEngine(m_holidays.get());
    m_document.fixPeriod();
    // The tab strip was made with its twelve tabs, one per month of the period.
    m_monthView->setUpMonthTabs();
    m_monthView->setUpWeekdayHeader();
    m_document.load();
    m_messenger.setBusy(false);
    m_document.offerRecovery();
    m_monthView->selectTab(1);
    m_monthView->refreshMonthView(1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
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
    if (m_help)
        m_help->close();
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
    if (!m_document.saveDayData(someoneCanAnswer))
        return false;
    if (!isMinimized())
        storeWindowPosition();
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

QString MainWindow::helpFile() const
{
    return m_programFolder + QStringLiteral("/PIKO.hlp");
}

HelpWindow *MainWindow::helpWindowFor(QWidget *owner)
{
    // A window opened from a modal dialog must belong to it, or the dialog blocks it.
    if (owner && owner != this) {
        auto *help = new HelpWindow(helpFile(), owner);
        help->setAttribute(Qt::WA_DeleteOnClose);
        return help;
    }
    if (!m_help)
        m_help = new HelpWindow(helpFile(), this);
    return m_help;
}

void MainWindow::reportUnreadableHelp()
{
    m_messenger.showError(QStringLiteral("ヘルプファイルを開けません。\n%1").arg(QDir::toNativeSeparators(helpFile())));
}

void MainWindow::openHelpContents()
{
    if (!helpWindowFor(this)->showContents())
        reportUnreadableHelp();
}

void MainWindow::openHelpContext(int contextNumber)
{
    if (!helpWindowFor(QApplication::activeModalWidget())->showContext(contextNumber))
        reportUnreadableHelp();
}

void MainWindow::openHelpTopic(const QString &anchor)
{
    if (!helpWindowFor(QApplication::activeModalWidget())->showAnchor(anchor))
        reportUnreadableHelp();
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
    m_document.history().record(generalHolidayFillText(), [this] {
        ::fillGeneralHolidays(
            m_model, *m_holidays, m_settings, m_messenger, [this](const QString &text) { m_hintPanel->setText(text); },
            [this] { m_monthView->refreshMonthView(m_monthView->selectedTab()); });
    });
    m_fillRunning = false;
    if (m_closeRequested)
        QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::openBulkInput()
{
    BulkInputDialog dialog(
        m_messenger, [this](const CalendarEdit &edit) { return m_document.history().apply(edit); },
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
    DayCellPanel *panel = m_monthView->cell(m_model.currentCell);
    MemoDialog dialog(
        m_model, panel, [this](const CalendarEdit &edit) { return m_document.history().apply(edit); }, this);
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
        m_monthView->setUpWeekdayHeader();
    };
    hooks.showFirstMonth = [this] {
        m_monthView->selectTab(1);
        m_monthView->refreshMonthView(1);
    };
    // The restart ends the program the way every close does, saving the data.
    hooks.endProgram = [this] { return close(); };
    hooks.showRunningWeekdayHeader = [this] { m_monthView->showWeekdayHeader(); };
    hooks.openHelp = [this] { openHelpTopic(QStringLiteral("options")); };
    hooks.openPictureHelp = [this] { openHelpTopic(QStringLiteral("pictures")); };
    hooks.applyEdit = [this](const CalendarEdit &edit) { return m_document.history().apply(edit); };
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

void MainWindow::showUndoneOrRedone(const CalendarChange &change)
{
    if (change.kind == CalendarChange::Kind::Done)
        return;
    // A day that the grid does not show is brought into view with its month.
    // (Days before or after the period show in the first or the last grid.)
    if (change.dates.size() == 1 && m_monthView->cellOf(change.dates.first()) < 0) {
        const int index = std::clamp(m_model.monthIndex(change.dates.first()), 0, CalendarModel::MonthCount - 1);
        m_monthView->selectTab(index + 1);
    }
    m_hintPanel->setText(
        change.kind == CalendarChange::Kind::Undone ? undoneStatusText(change.text) : redoneStatusText(change.text));
}
