// SPDX-License-Identifier: MIT
#include "ui/mainwindow/mainwindowplacement.h"

#include "core/settingsstore.h"
#include "ui/common/frameplacement.h"
#include "ui/common/twips.h"
#include "ui/common/windowframe.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {
bool windowsMayBePlaced()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

MainWindowPlacement::MainWindowPlacement(QWidget *window, FramePlacement::KnownMargins knownFrameMargins)
    : m_window(window), m_knownFrameMargins(std::move(knownFrameMargins))
{
}

void MainWindowPlacement::place(const SettingsStore &settings)
{
    const double perPixelX = Twips::perPixelX(m_window);
    const double perPixelY = Twips::perPixelY(m_window);
    m_position = StoredPosition::fromStored(
        settings.decimalNumber(Keys::PosLeft), settings.decimalNumber(Keys::PosTop), perPixelX, perPixelY);
    if (!windowsMayBePlaced())
        return;
    // Left where a removed monitor was, or typed by hand: it is brought back,
    // and stores where it now is.
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    // The frame as it will be: the client's size, and a caption above it.
    // The guessed borders are left out: a window manager's are a pixel or
    // none, and the style's would leave a window brought back short of the
    // screen's edges.
    const int caption = WindowFrame::guessedCaptionHeight(m_window);
    const QSize outer = m_window->sizeHint() + QSize(0, caption);
    m_position = m_position.broughtOnto(
        areas, primary ? primary->availableGeometry() : QRect(), outer, caption, perPixelX, perPixelY);
    if (!m_placement)
        m_placement = new FramePlacement(
            m_window, m_knownFrameMargins, [this](const QMargins &frameMargins) { placeFrameAt(frameMargins); });
    // The size the window opens with, for the client's geometry.
    m_window->layout()->activate();
    m_placement->place();
}

void MainWindowPlacement::placeFrameAt(const QMargins &frameMargins)
{
    // The client area is what is set, inside the frame, so the frame stands
    // at its place whether the window manager has framed the window yet or
    // not.
    m_client = m_position.pixels() + QPoint(frameMargins.left(), frameMargins.top());
    const QRect inner(m_client, m_window->size());
    if (m_window->geometry() != inner)
        m_window->setGeometry(inner);
}

void MainWindowPlacement::watch()
{
    if (m_placement)
        m_placement->watch();
}

void MainWindowPlacement::store(SettingsStore &settings) const
{
    // A client area still where it was put is a window still at its place,
    // whatever the frame around it turned out to be.
    StoredPosition now = m_position;
    if (windowsMayBePlaced() && m_window->geometry().topLeft() != m_client)
        now = m_position.movedTo(m_window->pos(), Twips::perPixelX(m_window), Twips::perPixelY(m_window));
    settings.saveTwips(Keys::PosLeft, now.leftTwips());
    settings.saveTwips(Keys::PosTop, now.topTwips());
}
