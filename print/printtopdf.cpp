// SPDX-License-Identifier: MIT
#include "print/printtopdf.h"

#include "print/pdfsurface.h"
#include "print/printcommand.h"

QString printToPdfUsage()
{
    return QStringLiteral("使い方: piko --print-to-pdf FILE [--pages P1-P2] [--paper NAME] [--landscape]");
}

int runPrintToPdf(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err)
{
    Q_UNUSED(out);
    const auto makePdf = [](const QString &file, const QPageSize &paper, QPageLayout::Orientation orientation, int) {
        return std::make_unique<PdfSurface>(file, paper, orientation);
    };
    return PrintCommand::run(arguments, { printToPdfUsage() }, makePdf, settings, programFolder, err);
}
