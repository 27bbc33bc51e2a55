// SPDX-License-Identifier: MIT
#include "app/commandline.h"

#include "core/settingsstore.h"
#include "version.h"

#include <QTextStream>

namespace {
// The options of QGuiApplication, QApplication and the X11 platform plugin.
const QStringList qtOptionsWithValue { QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"),
    QStringLiteral("-platformtheme"), QStringLiteral("-plugin"), QStringLiteral("-qwindowgeometry"),
    QStringLiteral("-geometry"), QStringLiteral("-qwindowtitle"), QStringLiteral("-title"),
    QStringLiteral("-qwindowicon"), QStringLiteral("-icon"), QStringLiteral("-session"),
    QStringLiteral("-qmljsdebugger"), QStringLiteral("-style"), QStringLiteral("-stylesheet"),
    QStringLiteral("-display"), QStringLiteral("-name"), QStringLiteral("-visual") };
const QStringList qtOptionsAlone { QStringLiteral("-reverse"), QStringLiteral("-testability"),
    QStringLiteral("-widgetcount"), QStringLiteral("-nograb"), QStringLiteral("-dograb") };
const QStringList qtOptionsJoined { QStringLiteral("-style="), QStringLiteral("-stylesheet="),
    QStringLiteral("-qmljsdebugger="), QStringLiteral("-session=") };

constexpr qsizetype descriptionColumn = 36;

QString invocation(const CommandMode &mode)
{
    QString text = QStringLiteral("piko ") + mode.option;
    if (!mode.argumentsSynopsis.isEmpty())
        text += QLatin1Char(' ') + mode.argumentsSynopsis;
    return text;
}
} // namespace

bool isQtOption(const QString &argument, bool *takesValue)
{
    *takesValue = false;
    if (!argument.startsWith(QLatin1Char('-')))
        return false;
    // Qt reads "--style" as "-style".
    const QString option = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
    if (qtOptionsWithValue.contains(option)) {
        *takesValue = true;
        return true;
    }
    if (qtOptionsAlone.contains(option))
        return true;
    for (const QString &prefix : qtOptionsJoined) {
        if (option.startsWith(prefix))
            return true;
    }
    return false;
}

CommandLine CommandLine::parse(const QStringList &arguments, const QList<CommandMode> &modes)
{
    CommandLine line;
    QStringList ours;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        bool takesValue = false;
        if (!isQtOption(argument, &takesValue)) {
            ours << argument;
            continue;
        }
        line.qtOptions << argument;
        if (!takesValue)
            continue;
        if (i + 1 >= arguments.size()) {
            line.action = Action::Usage;
            line.badOption = argument;
            return line;
        }
        line.qtOptions << arguments[++i];
    }
    if (ours.isEmpty())
        return line;
    const QString &first = ours.first();
    for (const CommandMode &mode : modes) {
        if (first == mode.option || (!mode.shortOption.isEmpty() && first == mode.shortOption)) {
            line.action = Action::RunMode;
            line.mode = &mode;
            line.modeArguments = ours.mid(1);
            return line;
        }
    }
    line.action = Action::Usage;
    line.badOption = first;
    return line;
}

void printHelp(QTextStream &out, const QList<CommandMode> &modes)
{
    out << SettingsStore::appName << QStringLiteral(" - カレンダー作成ツール\n\n") << QStringLiteral("使い方:\n");
    const auto entry = [&out](const QString &call, const QString &description) {
        QString line = QStringLiteral("  ") + call;
        const QStringList lines = description.split(QLatin1Char('\n'));
        qsizetype next = 0;
        if (line.size() < descriptionColumn) {
            line = line.leftJustified(descriptionColumn) + lines.first();
            next = 1;
        }
        out << line << '\n';
        for (; next < lines.size(); ++next)
            out << QString(descriptionColumn, QLatin1Char(' ')) << lines[next] << '\n';
    };
    entry(QStringLiteral("piko"), QStringLiteral("カレンダーの画面を開きます"));
    for (const CommandMode &mode : modes)
        entry(invocation(mode), mode.description);
    out << QStringLiteral("\nQt の標準オプション (-style NAME, -platform NAME など) はどの位置にも置けます。\n");
}

void printVersion(QTextStream &out)
{
    out << QStringLiteral("piko (") << SettingsStore::appName << QStringLiteral(") ")
        << QStringLiteral(PIKO_VERSION_STRING) << '\n';
}

void printUsage(QTextStream &err, const QString &badOption, const QList<CommandMode> &modes)
{
    QStringList calls;
    for (const CommandMode &mode : modes) {
        QString call = mode.option;
        if (!mode.argumentsSynopsis.isEmpty())
            call += QLatin1Char(' ') + mode.argumentsSynopsis;
        calls << QLatin1Char('[') + call + QLatin1Char(']');
    }
    err << QStringLiteral("piko: 不明なオプションです: ") << badOption << '\n'
        << QStringLiteral("使い方: piko ") << calls.join(QLatin1Char(' ')) << '\n';
}
