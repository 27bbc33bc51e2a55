// SPDX-License-Identifier: MIT
#pragma once

#include "core/messenger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <functional>
#include <future>

// A question to the scheduler, run where the caller chooses: on the calling
// thread from the command line, aside from the window's thread in a window.
using CupsAsker = std::function<void(const std::function<void()> &question)>;

namespace AskAside {

// While the window waits for an answer, a close of one of its windows would
// run the closing sequence under the caller's feet; it is refused until then.
class CloseRefuser : public QObject
{
public:
    CloseRefuser() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseRefuser() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// How often the window is let draw while it waits.
constexpr std::chrono::milliseconds pumpInterval(20);

} // namespace AskAside

// Runs question on a thread of its own and returns its answer. Meanwhile the
// busy pointer shows and the messenger lets the window system handle what is
// pending (drawing, not input), so the windows keep drawing.
template<typename Question> auto askAside(Messenger &messenger, Question question) -> decltype(question())
{
    BusyPointer busy(messenger);
    const AskAside::CloseRefuser refuser;
    auto answer = std::async(std::launch::async, std::move(question));
    while (answer.wait_for(AskAside::pumpInterval) != std::future_status::ready)
        messenger.processPendingEvents();
    return answer.get();
}

// An asker that runs each question aside, for a job printed from a window.
inline CupsAsker askerAside(Messenger &messenger)
{
    return [&messenger](const std::function<void()> &question) { askAside(messenger, question); };
}
