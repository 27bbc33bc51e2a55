// SPDX-License-Identifier: MIT
#pragma once

#include "ui/common/frameplacement.h"

#include <QPoint>

class QWidget;
class SettingsStore;

// Where the main window stands: read from the settings, brought back onto a
// screen when it could not be reached, kept there while the window manager
// frames it, and stored back as the twips it was read with while unmoved.
class MainWindowPlacement
{
public:
    MainWindowPlacement(QWidget *window, FramePlacement::KnownMargins knownFrameMargins);

    void place(const SettingsStore &settings);
    // From the window's show event.
    void watch();
    void store(SettingsStore &settings) const;
    double leftTwips() const { return m_leftTwips; }
    double topTwips() const { return m_topTwips; }

private:
    void placeFrameAt(const QMargins &frameMargins);
    QPoint onSomeScreen(const QPoint &topLeft) const;

    QWidget *m_window;
    FramePlacement::KnownMargins m_knownFrameMargins;
    // Where the window was placed, in twips and pixels, so an unmoved window
    // stores the same twips it was read with.
    double m_leftTwips = 100;
    double m_topTwips = 100;
    QPoint m_pixels;
    // Where the client area was put, inside the frame placed by.
    QPoint m_client;
    FramePlacement *m_placement = nullptr;
};
