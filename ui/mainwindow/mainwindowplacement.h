// SPDX-License-Identifier: MIT
#pragma once

#include "ui/common/frameplacement.h"
#include "ui/geometry/storedposition.h"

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
    double leftTwips() const { return m_position.leftTwips(); }
    double topTwips() const { return m_position.topTwips(); }

private:
    void placeFrameAt(const QMargins &frameMargins);

    QWidget *m_window;
    FramePlacement::KnownMargins m_knownFrameMargins;
    StoredPosition m_position;
    // Where the client area was put, inside the frame placed by.
    QPoint m_client;
    FramePlacement *m_placement = nullptr;
};
