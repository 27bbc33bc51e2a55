// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class QTextStream;

// What the command line asks of this run.
struct CommandLine
{
    enum class Action { RunWindow, PrintHelp, PrintVersion, ListHolidays, Usage };

    Action action = Action::RunWindow;
    QStringList listHolidaysArguments;
    QString badOption;

    static CommandLine parse(const QStringList &arguments);
};

void printHelp(QTextStream &out);
void printVersion(QTextStream &out);
void printUsage(QTextStream &err, const QString &badOption);
