// SPDX-License-Identifier: MIT
#pragma once

#include "core/messenger.h"

#include <QTextStream>

// Messages for a command-line run: each message is one line on the stream;
// no beep, no box, no pointer. Questions are answered No, as nobody is asked.
// When `before` is given, what it holds is written out ahead of each message, so
// that output and messages keep their order when both go to one place.
class StreamMessenger : public Messenger
{
public:
    explicit StreamMessenger(QTextStream &stream, QTextStream *before = nullptr)
        : m_stream(stream), m_before(before) { }

    void beep() override { }
    void showError(const QString &text, const QString &) override { write(text); }
    void showInformation(const QString &text, const QString &) override { write(text); }
    bool confirm(const QString &text) override
    {
        write(text);
        return false;
    }
    bool confirmAfterError(const QString &text) override
    {
        write(text);
        return false;
    }
    void showPlain(const QString &text) override { m_stream << text << Qt::endl; }
    void setBusy(bool) override { }
    void processPendingEvents() override { }

private:
    void write(const QString &text)
    {
        if (m_before != nullptr)
            m_before->flush();
        m_stream << text << Qt::endl;
    }

    QTextStream &m_stream;
    QTextStream *m_before;
};
