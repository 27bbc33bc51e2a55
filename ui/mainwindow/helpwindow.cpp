// SPDX-License-Identifier: MIT
#include "ui/mainwindow/helpwindow.h"

#include "core/messenger.h"
#include "core/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const QString &helpFile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_helpFile(helpFile), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(SettingsStore::appName + QStringLiteral(" ヘルプ"));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

QString HelpWindow::anchorOf(int contextNumber)
{
    return QStringLiteral("context-%1").arg(contextNumber);
}

bool HelpWindow::showContents()
{
    return showAnchor(QStringLiteral("contents"));
}

bool HelpWindow::showContext(int contextNumber)
{
    return showAnchor(anchorOf(contextNumber));
}

bool HelpWindow::showAnchor(const QString &anchor)
{
    if (!m_loaded) {
        const QFileInfo file(m_helpFile);
        if (!file.isReadable())
            return false;
        // The file is named .hlp; tell the browser it is HTML.
        m_browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()), QTextDocument::HtmlResource);
        m_loaded = true;
    }
    m_browser->scrollToAnchor(anchor);
    show();
    raise();
    activateWindow();
    return true;
}

HelpOpener::HelpOpener(const QString &helpFile, QWidget *mainWindow, Messenger &messenger)
    : m_helpFile(helpFile), m_mainWindow(mainWindow), m_messenger(messenger)
{
}

HelpWindow *HelpOpener::windowFor(QWidget *owner)
{
    // A window opened from a modal dialog must belong to it, or the dialog blocks it.
    if (owner && owner != m_mainWindow) {
        auto *help = new HelpWindow(m_helpFile, owner);
        help->setAttribute(Qt::WA_DeleteOnClose);
        return help;
    }
    if (!m_help)
        m_help = new HelpWindow(m_helpFile, m_mainWindow);
    return m_help;
}

void HelpOpener::reportUnreadable()
{
    m_messenger.showError(QStringLiteral("ヘルプファイルを開けません。\n%1").arg(QDir::toNativeSeparators(m_helpFile)));
}

void HelpOpener::openContents()
{
    if (!windowFor(m_mainWindow)->showContents())
        reportUnreadable();
}

void HelpOpener::openContext(int contextNumber)
{
    if (!windowFor(QApplication::activeModalWidget())->showContext(contextNumber))
        reportUnreadable();
}

void HelpOpener::openTopic(const QString &anchor)
{
    if (!windowFor(QApplication::activeModalWidget())->showAnchor(anchor))
        reportUnreadable();
}
