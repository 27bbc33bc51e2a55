// SPDX-License-Identifier: MIT
#include "app/commandline.h"
#include "app/desktopmoduleloader.h"
#include "core/datafolder.h"
#include "core/fontmapping.h"

#include <QGuiApplication>
#include <QTextStream>

namespace {
QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int runMode(const CommandMode &mode, const QStringList &arguments, int argc, char *argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    switch (mode.needs) {
    case CommandMode::Needs::Nothing:
        return mode.run({ arguments, QString(), out, err });
    case CommandMode::Needs::CoreApplication: {
        QCoreApplication app(argc, argv);
        return mode.run({ arguments, programFolder(), out, err });
    }
    case CommandMode::Needs::Drawing: {
        // Drawing needs fonts and paint devices, never a screen.
        char platformOption[] = "-platform";
        char platformName[] = "offscreen";
        char *drawingArgv[] = { argv[0], platformOption, platformName, nullptr };
        int drawingArgc = 3;
        QGuiApplication app(drawingArgc, drawingArgv);
        installFontSubstitutions();
        return mode.run({ arguments, programFolder(), out, err });
    }
    }
    return 2;
}

int runWindow(int argc, char *argv[])
{
    using WindowMain = int (*)(int, char **);
    const auto windowMain = reinterpret_cast<WindowMain>(desktopModuleFunction("pikoWindowMain"));
    return windowMain ? windowMain(argc, argv) : 1;
}
} // namespace

int main(int argc, char *argv[])
{
    // Read before any application object exists: no option may wait for a display.
    const CommandLine line = CommandLine::parse(rawArguments(argc, argv));
    if (line.action == CommandLine::Action::Usage) {
        QTextStream err(stderr);
        err.setEncoding(QStringConverter::Utf8);
        printUsage(err, line.badOption);
        return 2;
    }
    if (line.action == CommandLine::Action::RunMode)
        return runMode(*line.mode, line.modeArguments, argc, argv);

    return runWindow(argc, argv);
}
