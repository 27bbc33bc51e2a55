// SPDX-License-Identifier: MIT
#pragma once

#include "tests/fakemessenger.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// A FakeMessenger whose boxes take the activation as real message boxes do:
// while a box is open the window that showed it is inactive, and once the
// box has gone the window manager gives the activation back a little later,
// not before the command that showed the box has carried on.
class BoxMessenger : public FakeMessenger
{
public:
    void showError(const QString &text, const QString &caption = {}) override
    {
        takeActivation();
        FakeMessenger::showError(text, caption);
    }
    void showInformation(const QString &text, const QString &caption = {}) override
    {
        takeActivation();
        FakeMessenger::showInformation(text, caption);
    }
    bool confirm(const QString &text) override
    {
        takeActivation();
        return FakeMessenger::confirm(text);
    }
    bool confirmAfterError(const QString &text) override
    {
        takeActivation();
        return FakeMessenger::confirmAfterError(text);
    }
    void showPlain(const QString &text) override
    {
        takeActivation();
        FakeMessenger::showPlain(text);
    }

private:
    static void takeActivation()
    {
        const QPointer<QWidget> owner = QApplication::activeWindow();
        {
            // Never shown: the platform must not activate it by itself.
            QWidget box(nullptr, Qt::Dialog);
            QApplication::setActiveWindow(&box);
            QApplication::setActiveWindow(nullptr);
        }
        if (owner)
            QTimer::singleShot(0, owner, [owner] {
                if (owner && owner->isVisible() && !QApplication::activeWindow())
                    QApplication::setActiveWindow(owner);
            });
    }
};
