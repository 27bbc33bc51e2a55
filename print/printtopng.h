// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class SettingsStore;

// `piko --print-to-png DIR [--pages P1-P2] [--paper NAME] [--landscape] [--dpi N]`:
// the arguments after "--print-to-png". The pages that --print-to-pdf would
// print, drawn the same way, as page-01.png, page-02.png ... in DIR (made if
// missing) at N dots per inch (150 unless told), on white. Needs a
// QGuiApplication. Messages go to `err`; the exit codes are those of
// runPrintToPdf, and 2 for a resolution outside 1 to 600.
int runPrintToPng(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err);

QString printToPngUsage();
