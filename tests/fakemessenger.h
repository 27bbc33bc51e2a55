// SPDX-License-Identifier: MIT
#pragma once

#include "core/messenger.h"

#include <QStringList>

#include <functional>

// Records every box and answers questions from a queue (Yes when empty).
class FakeMessenger : public Messenger
{
public:
    void beep() override { ++beeps; }
    void showError(const QString &text, const QString &caption = {}) override
    {
        ++beeps;
        errors << text;
        captions << caption;
    }
    void showInformation(const QString &text, const QString &caption = {}) override
    {
        ++beeps;
        informations << text;
        captions << caption;
    }
    bool confirm(const QString &text) override
    {
        ++beeps;
        questions << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    bool confirmAfterError(const QString &text) override
    {
        ++beeps;
        errorQuestions << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void showPlain(const QString &text) override { plainMessages << text; }
    void setBusy(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        if (busy)
            ++busyCount;
    }
    void processPendingEvents() override
    {
        ++eventPumps;
        if (onPump)
            onPump(eventPumps);
    }

    int beeps = 0;
    int busyDepth = 0;
    int busyCount = 0;
    int eventPumps = 0;
    QStringList errors;
    QStringList informations;
    QStringList captions;
    QStringList questions;
    QStringList errorQuestions;
    QStringList plainMessages;
    QList<bool> answers;
    // Runs at every event pump, as an event delivered mid-command would.
    std::function<void(int pump)> onPump;
};
