// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The program's message boxes, beep, busy pointer and event pumping, behind one
// interface so that the engine and the dialogs can be driven by tests.
// Every box is preceded by a beep; a caption left empty means the program's name.
class Messenger
{
public:
    virtual ~Messenger() = default;

    virtual void beep() = 0;
    // Stop icon, OK button.
    virtual void showError(const QString &text, const QString &caption = {}) = 0;
    // Information icon, OK button.
    virtual void showInformation(const QString &text, const QString &caption = {}) = 0;
    // Information icon, Yes and No, caption "確認"; true for Yes.
    virtual bool confirm(const QString &text) = 0;
    // Stop icon, Yes and No, the program's name as caption; true for Yes.
    virtual bool confirmAfterError(const QString &text) = 0;
    // No icon, OK button, the program's name as caption; no beep.
    virtual void showPlain(const QString &text) = 0;
    // The screen-wide busy pointer; calls nest.
    virtual void setBusy(bool busy) = 0;
    // Let the window system handle pending events during a long command.
    virtual void processPendingEvents() = 0;
};

// Shows the busy pointer for the lifetime of the guard.
class BusyPointer
{
public:
    explicit BusyPointer(Messenger &messenger) : m_messenger(messenger) { m_messenger.setBusy(true); }
    ~BusyPointer() { m_messenger.setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    Messenger &m_messenger;
};
