// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

// Qt's colour dialog started at `initial`, with a help button; nothing when cancelled.
std::optional<QColor> chooseColour(const QColor &initial, std::function<void()> openHelp, QWidget *parent);
