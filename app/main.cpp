// SPDX-License-Identifier: MIT
#include "calendarmodel.h"
#include "commandline.h"
#include "datafolder.h"
#include "fontmapping.h"
#include "listholidays.h"
#include "mainwindow.h"
#include "settingsstore.h"
#include "singleinstance.h"
#include "terminationsignals.h"
#include "version.h"
#include "widgetmessenger.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

namespace {
QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The commands that print and end need no display, no lock and no settings.
int runWithoutWindow(const CommandLine &line, int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    switch (line.action) {
    case CommandLine::Action::PrintHelp:
        printHelp(out);
        return 0;
    case CommandLine::Action::PrintVersion:
        printVersion(out);
        return 0;
    case CommandLine::Action::ListHolidays:
        return runListHolidays(line.listHolidaysArguments, programFolder() + QStringLiteral("/Holiday.ini"), out, err);
    default:
        printUsage(err, line.badOption);
        return 2;
    }
}

void installJapaneseTranslations(QApplication &app)
{
    // The program speaks Japanese whatever the locale, Qt's own buttons included.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}
} // namespace

int main(int argc, char *argv[])
{
    const CommandLine early = CommandLine::parse(rawArguments(argc, argv));
    if (early.action != CommandLine::Action::RunWindow && early.action != CommandLine::Action::Usage)
        return runWithoutWindow(early, argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(SettingsStore::appName);
    QApplication::setApplicationVersion(QStringLiteral(PIKO_VERSION_STRING));
    QApplication::setDesktopFileName(QStringLiteral("piko"));
    // Qt has taken its own options (-platform, -display ...) by now.
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments());
    if (line.action == CommandLine::Action::Usage) {
        QTextStream err(stderr);
        printUsage(err, line.badOption);
        return 2;
    }

    installFontSubstitutions();
    QApplication::setFont(fontFor(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    installJapaneseTranslations(app);

    SettingsStore settings;
    WidgetMessenger messenger;
    SingleInstance instance(SingleInstance::defaultLockFilePath(settings.fileName()));
    if (!instance.acquire()) {
        messenger.showError(QStringLiteral("複数起動できません。"), SettingsStore::appName);
        return 1;
    }

    CalendarModel model;
    MainWindow window(settings, model, messenger, programFolder());
    messenger.setParentWidget(&window);
    window.startUp();
    window.show();

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window] {
        QApplication::closeAllWindows();
        if (window.hasClosed())
            QApplication::quit();
    });
    // Logging out saves the edits like a close does.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager &) { window.runClosingSequence(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.runClosingSequence(); });
    return app.exec();
}
