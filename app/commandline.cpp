// SPDX-License-Identifier: MIT
#include "commandline.h"

#include "settingsstore.h"
#include "version.h"

#include <QTextStream>

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.action = Action::PrintHelp;
            return line;
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            line.action = Action::PrintVersion;
            return line;
        }
        if (argument == QLatin1String("--list-holidays")) {
            line.action = Action::ListHolidays;
            line.listHolidaysArguments = arguments.mid(i + 1);
            return line;
        }
        // Options of the window system (-platform, -display ...) are taken by Qt before this.
        line.action = Action::Usage;
        line.badOption = argument;
        return line;
    }
    return line;
}

void printHelp(QTextStream &out)
{
    out << SettingsStore::appName << QStringLiteral(" - カレンダー作成ツール\n\n")
        << QStringLiteral("使い方:\n"
                          "  piko                              カレンダーの画面を開きます\n"
                          "  piko --list-holidays FROM TO [--rules FILE]\n"
                          "                                    FROM から TO まで (yyyy-mm-dd) の祝日を\n"
                          "                                    Holiday.ini (または FILE) の規則で一覧にします\n"
                          "  piko --help                       この説明を表示します\n"
                          "  piko --version                    バージョンを表示します\n");
}

void printVersion(QTextStream &out)
{
    out << QStringLiteral("piko (") << SettingsStore::appName << QStringLiteral(") ")
        << QStringLiteral(PIKO_VERSION_STRING) << '\n';
}

void printUsage(QTextStream &err, const QString &badOption)
{
    err << QStringLiteral("piko: 不明なオプションです: ") << badOption << '\n'
        << QStringLiteral("使い方: piko [--help] [--version] [--list-holidays FROM TO [--rules FILE]]\n");
}
