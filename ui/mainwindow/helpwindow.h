// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class Messenger;
class QTextBrowser;

// Shows the help file, an HTML document whose topics are anchors:
// "contents" and "context-N" for the context numbers.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(const QString &helpFile, QWidget *parent = nullptr);

    // False when the help file cannot be read.
    bool showContents();
    bool showContext(int contextNumber);
    // A topic by its anchor in the help file.
    bool showAnchor(const QString &anchor);

    static QString anchorOf(int contextNumber);

private:
    QString m_helpFile;
    QTextBrowser *m_browser;
    bool m_loaded = false;
};

// Opens topics of the help file: in the main window's help window, or in one
// of its own for a modal dialog, which would otherwise block it. A file that
// cannot be read is told through the messenger.
class HelpOpener
{
public:
    HelpOpener(const QString &helpFile, QWidget *mainWindow, Messenger &messenger);

    void openContents();
    // For the active modal dialog when there is one.
    void openContext(int contextNumber);
    void openTopic(const QString &anchor);
    // The main window's help window, once opened.
    HelpWindow *mainHelp() const { return m_help; }

private:
    HelpWindow *windowFor(QWidget *owner);
    void reportUnreadable();

    QString m_helpFile;
    QWidget *m_mainWindow;
    Messenger &m_messenger;
    HelpWindow *m_help = nullptr;
};
