// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>

// The arithmetic of twips on a screen: 1440 twips an inch, so 15 a pixel at
// 96 dpi.
namespace TwipsScale {
// A logical dpi of 0 or less counts as 96.
double perPixel(double logicalDpi);
int toPixels(double twips, double twipsPerPixel);
// Edges are rounded, not sizes, so neighbouring controls keep their gaps.
QRect toPixels(const QRect &twips, double perPixelX, double perPixelY);
QSize toPixels(const QSize &twips, double perPixelX, double perPixelY);
} // namespace TwipsScale
