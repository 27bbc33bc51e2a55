// SPDX-License-Identifier: MIT
#include "ui/mainwindow/mainmenus.h"

#include "ui/common/twips.h"

#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <algorithm>

namespace {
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
} // namespace

MainMenus createMainMenus(QMenuBar *bar)
{
    MainMenus menus {};
    bar->setObjectName(QStringLiteral("MenuBar"));

    QMenu *file = addMenu(bar, "m_FILE", QStringLiteral("ﾌｧｲﾙ(&F)"));
    menus.pageSetup = addItem(file, "m_FILE_PAGE", QStringLiteral("ﾍﾟｰｼﾞ設定(&T)"));
    menus.print = addItem(file, "m_FILE_PRINT", QStringLiteral("印刷(&P)"));
    file->addSeparator()->setObjectName(QStringLiteral("m_FILE_ICAL_dum"));
    menus.icsImport = addItem(file, "m_FILE_ICAL_IN", QStringLiteral("iCalendar の読み込み(&I)..."));
    menus.icsExport = addItem(file, "m_FILE_ICAL_OUT", QStringLiteral("iCalendar に書き出し(&E)..."));
    file->addSeparator()->setObjectName(QStringLiteral("m_FILE_dum"));
    menus.exit = addItem(file, "m_FILE_X", QStringLiteral("終了(&X)"));

    QMenu *edit = addMenu(bar, "m_EDIT", QStringLiteral("編集(&E)"));
    menus.undo = addItem(edit, "m_EDIT_UNDO", QStringLiteral("元に戻す(&U)"));
    menus.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menus.redo = addItem(edit, "m_EDIT_REDO", QStringLiteral("やり直し(&R)"));
    menus.redo->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    edit->addSeparator()->setObjectName(QStringLiteral("m_EDIT_dum"));
    menus.fillGeneralHolidays = addItem(edit, "m_EDIT_DEFAULT", QStringLiteral("一般的な休日をセットする(&D)"));
    menus.bulkInput = addItem(edit, "m_EDIT_AUTO", QStringLiteral("休日の一括入力(&A)"));
    // The day cells' pop-up menu lives in the edit menu but never shows there.
    menus.dayMenu = edit->addMenu(QStringLiteral("m_EDIT_RightClick"));
    menus.dayMenu->setObjectName(QStringLiteral("m_EDIT_RightClick"));
    menus.dayMenu->menuAction()->setObjectName(QStringLiteral("m_EDIT_RightClick"));
    menus.dayMenu->menuAction()->setVisible(false);
    menus.toggleDay = addItem(menus.dayMenu, "m_EDIT_FF", QStringLiteral("休日にする(&F)"));
    menus.dayMemo = addItem(menus.dayMenu, "m_EDIT_m", QStringLiteral("メモの入力(&M)"));

    menus.options = bar->addAction(QStringLiteral("設定(&S)"));
    menus.options->setObjectName(QStringLiteral("m_MENU_OPT"));
    // An empty item stands between the options command and the help menu.
    QAction *spacer = bar->addAction(QString());
    spacer->setObjectName(QStringLiteral("m_dum1"));

    QMenu *help = addMenu(bar, "m_HELP", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    menus.helpContents = addItem(help, "m_HELP_CONTENTS", QStringLiteral("目次･ﾄｯﾋﾟｸの検索(&C)"));
    menus.helpContents->setShortcut(QKeySequence(Qt::Key_F1));
    menus.helpContents->setShortcutContext(Qt::WindowShortcut);
    help->addSeparator()->setObjectName(QStringLiteral("m_HELP_dum"));
    menus.about = addItem(help, "m_HELP_VER", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    return menus;
}

StatusPanels createStatusPanels(QStatusBar *bar, int clientHeightTwips, int statusBarHeightTwips)
{
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    StatusPanels panels { new QLabel(bar), new QLabel(bar) };
    panels.hint->setObjectName(QStringLiteral("StatusBar1.Panels(1)"));
    panels.period->setObjectName(QStringLiteral("StatusBar1.Panels(2)"));
    panels.period->setAlignment(Qt::AlignCenter);
    bar->addWidget(panels.hint, 1);
    bar->addPermanentWidget(panels.period);
    // The bar keeps its place at the bottom of the client area; its text is
    // set in a font that fits the panels, not the other way round.
    const int height
        = Twips::toPixelsY(clientHeightTwips, bar) - Twips::toPixelsY(clientHeightTwips - statusBarHeightTwips, bar);
    bar->setFixedHeight(height);
    const int margin
        = bar->sizeHint().height() - std::max(panels.hint->sizeHint().height(), bar->fontMetrics().height());
    bar->setFont(fontFittingHeight(bar->font(), height - std::max(0, margin)));
    panels.period->setMinimumWidth(panels.period->fontMetrics().horizontalAdvance(QStringLiteral("0000/00～0000/00")));
    return panels;
}
