// SPDX-License-Identifier: MIT
#pragma once

#include "tests/fakemessenger.h"

#include <QCoreApplication>
#include <QTimer>

// A timer on the window's thread that counts its ticks while the messenger
// shows the busy pointer. The messenger's pumps run the event loop, as the
// window's own messenger does, so ticks while busy mean that the window went
// on handling its events while it waited.
class BusyClock
{
public:
    explicit BusyClock(FakeMessenger &messenger) : m_messenger(messenger)
    {
        m_messenger.onPump = [](int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_messenger.busyDepth > 0)
                ++m_busyTicks;
        });
        m_timer.start();
    }
    ~BusyClock() { m_messenger.onPump = {}; }
    BusyClock(const BusyClock &) = delete;
    BusyClock &operator=(const BusyClock &) = delete;

    int busyTicks() const { return m_busyTicks; }

private:
    FakeMessenger &m_messenger;
    QTimer m_timer;
    int m_busyTicks = 0;
};
