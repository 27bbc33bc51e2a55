// SPDX-License-Identifier: MIT
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

class DrawingSurface;
class SettingsStore;

// What the printing commands of the command line share: their options, the
// calendar read from the stored settings and PIKO.CSV, and the print loop of
// the print dialog, on whatever surface the command writes.
namespace PrintCommand {

struct Syntax
{
    // "使い方: piko --print-to-pdf FILE ..." for a usage error.
    QString usage;
    // Whether "--dpi N" is taken, with N from 1 to maximumDpi.
    bool takesDpi = false;
    int defaultDpi = 0;
    int maximumDpi = 0;
};

// Makes the job's surface for the paper; it reports its own failure to begin.
using SurfaceMaker = std::function<std::unique_ptr<DrawingSurface>(
    const QString &target, const QPageSize &paper, QPageLayout::Orientation orientation, int dpi)>;

// Returns 0 when the job was written; 1 when it was cancelled or could not be
// written (nothing is then written); 2 for bad arguments, a bad range
// ("ページ指定の誤りです。"), an unknown paper name or a bad resolution.
int run(const QStringList &arguments, const Syntax &syntax, const SurfaceMaker &makeSurface,
    const SettingsStore &settings, const QString &programFolder, QTextStream &err);

} // namespace PrintCommand
