// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class SettingsStore;

// `piko --print-to-pdf FILE [--pages P1-P2] [--paper NAME] [--landscape]`:
// the arguments after "--print-to-pdf". Prints the calendar as the print
// dialog's OK does, from the stored settings and the data folder's PIKO.CSV,
// into FILE (A4 portrait unless told otherwise). Needs a QGuiApplication.
// Messages go to `err`. Returns 0 when FILE was written; 1 when the job was
// cancelled (FILE is then not there); 2 for bad arguments, a bad range
// ("ページ指定の誤りです。") or an unknown paper name.
int runPrintToPdf(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err);

QString printToPdfUsage();
