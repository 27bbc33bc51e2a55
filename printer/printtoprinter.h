// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class SettingsStore;

// `piko --print-to-printer NAME [--pages P1-P2] [--paper NAME] [--landscape]`:
// the arguments after "--print-to-printer". Prints the calendar as the print
// dialog's OK does, from the stored settings and the data folder's PIKO.CSV,
// on the CUPS queue NAME (A4 portrait unless told otherwise). Needs a
// QGuiApplication, no display. Messages go to `err`. Returns 0 once CUPS has
// accepted the job; 1 when the queue does not exist, refuses the job, is
// stopped or the job fails (with CUPS's reason); 2 for bad arguments, a bad
// range ("ページ指定の誤りです。") or an unknown paper name.
int runPrintToPrinter(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err);

QString printToPrinterUsage();

// `piko --list-printers`: one line per CUPS queue, "NAME<tab>DESCRIPTION",
// the default queue marked by "* " before its name and the others by two
// spaces. Returns 0, also when there is no queue (said on `err`); 1 when the
// scheduler could not be asked; 2 for any argument.
int runListPrinters(const QStringList &arguments, QTextStream &out, QTextStream &err);
