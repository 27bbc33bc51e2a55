// SPDX-License-Identifier: MIT
#include "commandline.h"

#include "listholidays.h"

#include <QTextStream>

namespace {
int runHelp(const ModeContext &context)
{
    printHelp(context.out);
    return 0;
}

int runVersion(const ModeContext &context)
{
    printVersion(context.out);
    return 0;
}

int runListHolidaysMode(const ModeContext &context)
{
    return runListHolidays(
        context.arguments, context.programFolder + QStringLiteral("/Holiday.ini"), context.out, context.err);
}
} // namespace

const QList<CommandMode> &commandModes()
{
    static const QList<CommandMode> modes {
        { QStringLiteral("--list-holidays"), QString(), CommandMode::Needs::CoreApplication,
            QStringLiteral("FROM TO [--rules FILE]"),
            QStringLiteral("FROM から TO まで (yyyy-mm-dd) の祝日を\n"
                           "Holiday.ini (または FILE) の規則で一覧にします"),
            runListHolidaysMode },
        { QStringLiteral("--help"), QStringLiteral("-h"), CommandMode::Needs::Nothing, QString(),
            QStringLiteral("この説明を表示します"), runHelp },
        { QStringLiteral("--version"), QStringLiteral("-v"), CommandMode::Needs::Nothing, QString(),
            QStringLiteral("バージョンを表示します"), runVersion },
    };
    return modes;
}
