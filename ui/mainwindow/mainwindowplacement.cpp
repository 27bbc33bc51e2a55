// SPDX-License-Identifier: MIT
#include "ui/mainwindow/mainwindowplacement.h"

#include "core/settingsstore.h"
#include "ui/common/frameplacement.h"
#include "ui/common/twips.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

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
    // Far beyond any desktop, a stored value only has to stay far off.
    const auto sane = [](double twips) { return std::clamp(twips, -1e7, 1e7); };
    m_leftTwips = settings.decimalNumber(Keys::PosLeft);
    m_topTwips = settings.decimalNumber(Keys::PosTop);
    m_pixels = QPoint(Twips::toPixelsX(sane(m_leftTwips), m_window), Twips::toPixelsY(sane(m_topTwips), m_window));
    if (!windowsMayBePlaced())
        return;
    const QPoint reachable = onSomeScreen(m_pixels);
    if (reachable != m_pixels) {
        // Left where a removed monitor was, or typed by hand: bring it back,
        // and store where it now is.
        m_pixels = reachable;
        m_leftTwips = std::round(reachable.x() * Twips::perPixelX(m_window));
        m_topTwips = std::round(reachable.y() * Twips::perPixelY(m_window));
    }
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
    m_client = m_pixels + QPoint(frameMargins.left(), frameMargins.top());
    const QRect inner(m_client, m_window->size());
    if (m_window->geometry() != inner)
        m_window->setGeometry(inner);
}

QPoint MainWindowPlacement::onSomeScreen(const QPoint &topLeft) const
{
    // The frame as it will be: the client's size, and a caption above it.
    const int caption = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_window);
    const QSize outer = m_window->sizeHint() + QSize(0, caption);
    // The caption must show far enough to be taken with the mouse.
    const QRect captionStrip(topLeft, QSize(outer.width(), caption));
    const int enough = std::min(outer.width(), 64);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = captionStrip.intersected(screen->availableGeometry());
        if (shown.width() >= enough && shown.height() >= caption / 2)
            return topLeft;
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return topLeft;
    const QRect area = primary->availableGeometry();
    const auto clampInto = [](int value, int low, int length, int size) {
        return std::clamp(value, low, std::max(low, low + length - size));
    };
    return QPoint(clampInto(topLeft.x(), area.left(), area.width(), outer.width()),
        clampInto(topLeft.y(), area.top(), area.height(), outer.height()));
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
    QPoint now = m_pixels;
    if (windowsMayBePlaced() && m_window->geometry().topLeft() != m_client)
        now = m_window->pos();
    double left = m_leftTwips;
    double top = m_topTwips;
    if (now.x() != m_pixels.x())
        left = std::round(now.x() * Twips::perPixelX(m_window));
    if (now.y() != m_pixels.y())
        top = std::round(now.y() * Twips::perPixelY(m_window));
    settings.saveTwips(Keys::PosLeft, left);
    settings.saveTwips(Keys::PosTop, top);
}
