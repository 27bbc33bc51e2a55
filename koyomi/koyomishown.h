// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsgroups.h"

#include <QString>

struct KoyomiDay;

// The small line at a cell's top right: "大安 11/24", with what is shown.
QString koyomiCellLine(const KoyomiDay &day, const KoyomiShown &shown);
// The solar term's name when terms are shown and one falls on the day.
QString koyomiCellTerm(const KoyomiDay &day, const KoyomiShown &shown);
// What a screen reader adds for the day: "大安 旧暦11月24日 冬至".
QString koyomiSpokenText(const KoyomiDay &day, const KoyomiShown &shown);
