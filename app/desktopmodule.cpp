// SPDX-License-Identifier: MIT
// The calendar window and the printer modes, loaded by main() only when they
// are wanted: the other command-line modes never load the widget, print and
// CUPS libraries.
#include "app/commandline.h"
#include "app/desktopmoduleloader.h"
#include "app/displaystart.h"
#include "app/terminationsignals.h"
#include "app/unreadsettings.h"
#include "core/datafolder.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "core/singleinstance.h"
#include "ical/icalendarservice.h"
#include "printer/printtoprinter.h"
#include "ui/common/deferrediconstyle.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/widgetmessenger.h"
#include "version.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTextStream>
#include <QTranslator>

#include <csignal>
#include <optional>

namespace {
// The iCalendar module, opened at the first import or export of the run.
const IcsService *icsServiceFromModule()
{
    using Source = const IcsService *(*)();
    static const IcsService *const service = [] {
        const auto source = reinterpret_cast<Source>(moduleFunction("libpiko_ics.so", "pikoIcsService"));
        return source ? source() : nullptr;
    }();
    return service;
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

extern "C" Q_DECL_EXPORT int pikoWindowMain(int argc, char *argv[])
{
    // The window system is reached, or the program ends with a message.
    std::optional<DisplayStart> start(std::in_place, argc, argv);
    QApplication app(argc, argv);
    start.reset();
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
    QApplication::setApplicationName(SettingsStore::appName);
    QApplication::setApplicationVersion(QStringLiteral(PIKO_VERSION_STRING));
    QApplication::setDesktopFileName(QStringLiteral("piko"));

    installFontSubstitutions();
    QApplication::setFont(windowFontFor(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    installJapaneseTranslations(app);

    SettingsStore settings;
    WidgetMessenger messenger;
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    if (!settings.readError().isEmpty()) {
        const QString text
            = settings.readError() + QStringLiteral("\n設定は初期値で始め、このファイルには保存しません。");
        err << QStringLiteral("piko: ") << text << Qt::endl;
        messenger.showError(text, SettingsStore::appName);
    }
    // Two locks: one per user, and one per PIKO.CSV, which users with their
    // own settings may share through System/Path.
    SingleInstance userLock(SingleInstance::defaultLockFilePath(settings.fileName()));
    std::optional<SingleInstance> folderLock;
    SingleInstance::Result locked = userLock.acquire();
    const SingleInstance *refusing = &userLock;
    if (locked != SingleInstance::Result::HeldByAnother && locked != SingleInstance::Result::NotALockFile) {
        folderLock.emplace(SingleInstance::dataFolderLockFilePath(resolveDataFolder(settings, programFolder())));
        locked = folderLock->acquire();
        refusing = &*folderLock;
    }
    if (locked == SingleInstance::Result::HeldByAnother || locked == SingleInstance::Result::NotALockFile) {
        const QString text = locked == SingleInstance::Result::NotALockFile
            ? refusing->errorString() + QStringLiteral("\n起動するには、これを取り除いてください。")
            : QStringLiteral("複数起動できません。");
        err << QStringLiteral("piko: ") << text << Qt::endl;
        messenger.showError(text, SettingsStore::appName);
        return 1;
    }

    MainWindow window(settings, messenger, programFolder());
    window.icsCommands().setService(icsServiceFromModule);
    messenger.setParentWidget(&window);
    window.startUp();
    window.show();

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window](int signalNumber) {
        // Ctrl+C comes from someone at the terminal; SIGTERM and SIGHUP from a
        // system that waits for the end, where nobody answers a box.
        if (signalNumber != SIGINT)
            window.document().setNobodyToAnswer();
        QApplication::closeAllWindows();
        if (window.hasClosed())
            QApplication::exit(window.document().lastSaveFailed() ? 1 : 0);
    });
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager &) { window.saveForSession(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        window.document().setNobodyToAnswer();
        window.runClosingSequence();
    });
    return app.exec();
}

extern "C" Q_DECL_EXPORT int pikoPrintToPrinter(const ModeContext &context)
{
    // Only read: the job goes to the queue, nothing is written here.
    const SettingsStore settings;
    if (settingsUnread(settings, context.err))
        return 1;
    return runPrintToPrinter(context.arguments, settings, context.programFolder, context.out, context.err);
}

extern "C" Q_DECL_EXPORT int pikoListPrinters(const ModeContext &context)
{
    return runListPrinters(context.arguments, context.out, context.err);
}
