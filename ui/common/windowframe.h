// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

// A top-level window's frame. Until the window manager has framed the window
// (or where there is no frame) the style's idea of a caption and a border
// stands in for the frame: the one guess every window places and sizes by.
namespace WindowFrame {
// A border all round, and the caption inside the top border.
QMargins guessedMargins(const QWidget *window);
int guessedCaptionHeight(const QWidget *window);
// The frame the window has, else the guess.
QMargins frameMargins(const QWidget *window);
QSize outerSizePixels(const QWidget *window);
int captionHeightPixels(const QWidget *window);
// Sets the outer size by resizing the client by the difference.
void resizeOuter(QWidget *window, const QSize &outerPixels);
} // namespace WindowFrame
