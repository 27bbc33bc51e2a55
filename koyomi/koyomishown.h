// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsgroups.h"

#include <QString>

struct KoyomiDay;

// What a screen reader adds for the day, of the items shown: "大安 旧暦11月24日
// 冬至 土用の丑 満月".
QString koyomiSpokenText(const KoyomiDay &day, const KoyomiShown &shown);
