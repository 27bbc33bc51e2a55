// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// What a command-line mode is handed when it runs instead of the window.
struct ModeContext
{
    QStringList arguments; // after the mode's option, Qt's own options removed
    QString programFolder;
    QTextStream &out;
    QTextStream &err;
};

// A mode that does its work and ends the program without opening the window.
struct CommandMode
{
    // What must exist before the mode runs. Nothing here ever needs a display:
    // a drawing mode gets a GUI application on the offscreen platform.
    enum class Needs { Nothing, CoreApplication, Drawing };

    QString option; // "--list-holidays"
    QString shortOption; // "-h", or empty
    Needs needs = Needs::Nothing;
    // The mode's own arguments for the usage line ("FROM TO [--rules FILE]"), empty for none.
    QString argumentsSynopsis;
    // Lines of the help text under the synopsis.
    QString description;
    int (*run)(const ModeContext &context) = nullptr;
};

// Every mode of the program, in the order the help shows them.
const QList<CommandMode> &commandModes();

// The command line read before any application object exists, so that no
// option waits for a display. Qt's own options (-style X, -platform Y, in
// either one- or two-dash form) are set apart wherever they stand.
struct CommandLine
{
    enum class Action { RunWindow, RunMode, Usage };

    Action action = Action::RunWindow;
    const CommandMode *mode = nullptr;
    QStringList modeArguments;
    QString badOption;
    // Qt's options in their order, for the application that runs the window.
    QStringList qtOptions;

    static CommandLine parse(const QStringList &arguments, const QList<CommandMode> &modes = commandModes());
};

// True for an option that Qt's application classes or platform plugins take;
// *takesValue tells whether the next argument belongs to it.
bool isQtOption(const QString &argument, bool *takesValue);

void printHelp(QTextStream &out, const QList<CommandMode> &modes = commandModes());
void printVersion(QTextStream &out);
void printUsage(QTextStream &err, const QString &badOption, const QList<CommandMode> &modes = commandModes());
