// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Places and sizes are given in twips: 15 per pixel at 96 dpi, scaled by the
// screen's logical dpi.
namespace Twips {
double perPixelX(const QWidget *widget = nullptr);
double perPixelY(const QWidget *widget = nullptr);
int toPixelsX(double twips, const QWidget *widget = nullptr);
int toPixelsY(double twips, const QWidget *widget = nullptr);
QRect toPixels(int left, int top, int width, int height, const QWidget *widget = nullptr);
QSize toPixels(QSize twips, const QWidget *widget = nullptr);
} // namespace Twips
