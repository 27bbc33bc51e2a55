// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

// Keeps a top-level window's frame at its place while the window manager
// frames it. The window is placed inside a guessed frame first, and again
// once the real frame is known: on the window's expose, move and resize
// events, and only while that frame differs from the one it was last placed
// by, so a window the user has moved is never pulled back.
class FramePlacement : public QObject
{
public:
    // The window manager's frame, once it is known.
    using KnownMargins = std::function<std::optional<QMargins>()>;
    // Puts the window where it belongs inside a frame of these margins.
    using Place = std::function<void(const QMargins &)>;

    FramePlacement(QWidget *window, KnownMargins knownMargins, Place place);

    // What the window system reports for a shown, exposed window.
    static std::optional<QMargins> windowManagerMargins(const QWidget *window);

    // The frame known now, else the last one known, else the window frame's
    // guess.
    QMargins margins();
    // The frame the window was last placed by.
    QMargins placedByMargins() const { return m_placedByMargins; }
    void place();
    // From the window's show event: its window exists from then on.
    void watch();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeAgainIfFrameChanged();

    QWidget *m_window;
    KnownMargins m_knownMargins;
    Place m_place;
    QMargins m_placedByMargins;
    std::optional<QMargins> m_lastKnownMargins;
    bool m_watching = false;
};
