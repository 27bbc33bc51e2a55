// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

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
