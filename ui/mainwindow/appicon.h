// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon, a desk-calendar page, drawn by code so that it needs no
// image file and stays sharp at every size it is asked for.
QIcon appIcon();

// One square rendering of the icon, size x size device pixels.
QPixmap appIconPixmap(int size);
