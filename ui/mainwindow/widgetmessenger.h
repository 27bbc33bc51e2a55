// SPDX-License-Identifier: MIT
#pragma once

#include "core/messenger.h"

class QWidget;

// The width a window needs for its caption beside the title bar's icon and buttons.
int captionRoomWidth(const QWidget *window);

// The program's message boxes, beep and busy pointer on the desktop.
class WidgetMessenger : public Messenger
{
public:
    explicit WidgetMessenger(QWidget *parent = nullptr);

    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void beep() override;
    void showError(const QString &text, const QString &caption = {}) override;
    void showInformation(const QString &text, const QString &caption = {}) override;
    bool confirm(const QString &text) override;
    bool confirmAfterError(const QString &text) override;
    void showPlain(const QString &text) override;
    void setBusy(bool busy) override;
    void processPendingEvents() override;

private:
    QWidget *m_parent;
};
