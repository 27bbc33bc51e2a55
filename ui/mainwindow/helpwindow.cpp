// SPDX-License-Identifier: MIT
#include "ui/mainwindow/helpwindow.h"

#include "core/settingsstore.h"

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
