// SPDX-License-Identifier: MIT
#pragma once

#include "core/messenger.h"

// Says yes to every question and shows nothing, so a benchmark measures the work only.
class QuietMessenger : public Messenger
{
public:
    void beep() override { }
    void showError(const QString &, const QString &) override { }
    void showInformation(const QString &, const QString &) override { }
    bool confirm(const QString &) override { return true; }
    bool confirmAfterError(const QString &) override { return true; }
    void showPlain(const QString &) override { }
    void setBusy(bool) override { }
    void processPendingEvents() override { }
};
