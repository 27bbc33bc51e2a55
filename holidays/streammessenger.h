// SPDX-License-Identifier: MIT
#pragma once

#include "messenger.h"

#include <QTextStream>

// Messages for a command-line run: each message is one line on the stream;
// no beep, no box, no pointer. Questions are answered No, as nobody is asked.
class StreamMessenger : public Messenger
{
public:
    explicit StreamMessenger(QTextStream &stream) : m_stream(stream) { }

    void beep() override { }
    void showError(const QString &text, const QString &) override { m_stream << text << Qt::endl; }
    void showInformation(const QString &text, const QString &) override { m_stream << text << Qt::endl; }
    bool confirm(const QString &text) override
    {
        m_stream << text << Qt::endl;
        return false;
    }
    bool confirmAfterError(const QString &text) override
    {
        m_stream << text << Qt::endl;
        return false;
    }
    void showPlain(const QString &text) override { m_stream << text << Qt::endl; }
    void setBusy(bool) override { }
    void processPendingEvents() override { }

private:
    QTextStream &m_stream;
};
