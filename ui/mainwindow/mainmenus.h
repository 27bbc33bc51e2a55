// SPDX-License-Identifier: MIT
#pragma once

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;

// The main window's menus, made with their names, captions and keys; the
// window connects them.
struct MainMenus
{
    QAction *pageSetup;
    QAction *print;
    QAction *icsImport;
    QAction *icsExport;
    QAction *exit;
    QAction *undo;
    QAction *redo;
    QAction *fillGeneralHolidays;
    QAction *bulkInput;
    // The day cells' pop-up menu and its two items.
    QMenu *dayMenu;
    QAction *toggleDay;
    QAction *dayMemo;
    QAction *options;
    QAction *helpContents;
    QAction *about;
};
MainMenus createMainMenus(QMenuBar *bar);

struct StatusPanels
{
    QLabel *hint;
    QLabel *period;
};
// The status bar, statusBarHeightTwips high at the bottom of a client area
// clientHeightTwips high.
StatusPanels createStatusPanels(QStatusBar *bar, int clientHeightTwips, int statusBarHeightTwips);
