// SPDX-License-Identifier: MIT
#include "ui/common/frameplacement.h"

#include "ui/common/windowframe.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

FramePlacement::FramePlacement(QWidget *window, KnownMargins knownMargins, Place place)
    : QObject(window), m_window(window), m_knownMargins(std::move(knownMargins)), m_place(std::move(place))
{
}

std::optional<QMargins> FramePlacement::windowManagerMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle || !handle->isExposed())
        return std::nullopt;
    return handle->frameMargins();
}

QMargins FramePlacement::margins()
{
    if (const std::optional<QMargins> known = m_knownMargins())
        m_lastKnownMargins = known;
    return m_lastKnownMargins.value_or(WindowFrame::guessedMargins(m_window));
}

void FramePlacement::place()
{
    m_placedByMargins = margins();
    m_place(m_placedByMargins);
}

void FramePlacement::watch()
{
    // The window manager frames the window after it is shown; the window's
    // own events tell when (it is exposed, or moved into its frame).
    if (!m_watching && m_window->windowHandle()) {
        m_window->windowHandle()->installEventFilter(this);
        m_watching = true;
    }
    placeAgainIfFrameChanged();
}

bool FramePlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window->windowHandle()) {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
            // Look once the window has taken the event in.
            QMetaObject::invokeMethod(this, &FramePlacement::placeAgainIfFrameChanged, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FramePlacement::placeAgainIfFrameChanged()
{
    if (margins() != m_placedByMargins)
        place();
}
