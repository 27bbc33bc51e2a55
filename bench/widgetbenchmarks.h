// SPDX-License-Identifier: MIT
#pragma once

#include "core/fontmapping.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark of windows: offscreen unless the environment names
// a platform, with the fonts mapped as the program maps them.
inline int runWidgetBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
