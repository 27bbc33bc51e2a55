// SPDX-License-Identifier: MIT
#include "print/printtopng.h"

#include "print/pngpagessurface.h"
#include "print/printcommand.h"

QString printToPngUsage()
{
    return QStringLiteral("使い方: piko --print-to-png DIR [--pages P1-P2] [--paper NAME] [--landscape] [--dpi N]");
}

int runPrintToPng(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err)
{
    Q_UNUSED(out);
    const auto makePages = [](const QString &folder, const QPageSize &paper, QPageLayout::Orientation orientation,
                               int dpi) { return std::make_unique<PngPagesSurface>(folder, paper, orientation, dpi); };
    const PrintCommand::Syntax syntax { printToPngUsage(), true, PngPagesSurface::DefaultDpi,
        PngPagesSurface::MaximumDpi };
    return PrintCommand::run(arguments, syntax, makePages, settings, programFolder, err);
}
