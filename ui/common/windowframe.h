// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

// A top-level window's outer size, frame included. Until the window manager
// has framed the window (or where there is no frame) the style's idea of a
// caption and a border stands in for the frame.
namespace WindowFrame {
QMargins frameMargins(const QWidget *window);
QSize outerSizePixels(const QWidget *window);
int captionHeightPixels(const QWidget *window);
// Sets the outer size by resizing the client by the difference.
void resizeOuter(QWidget *window, const QSize &outerPixels);
} // namespace WindowFrame
