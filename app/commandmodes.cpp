// SPDX-License-Identifier: MIT
#include "app/commandline.h"
#include "app/desktopmoduleloader.h"
#include "app/unreadsettings.h"

#include "core/settingsstore.h"
#include "holidays/listholidays.h"
#include "koyomi/koyomi.h"
#include "koyomi/listkoyomi.h"
#include "print/printtopdf.h"
#include "print/printtopng.h"

#include <QTextStream>

namespace {
// Neither takes an argument: "--version extra" is a typing error, not a request.
bool refuseArguments(const ModeContext &context, const char *option)
{
    if (context.arguments.isEmpty())
        return false;
    context.err << QStringLiteral("使い方: piko ") << QLatin1String(option) << Qt::endl;
    return true;
}

int runHelp(const ModeContext &context)
{
    if (refuseArguments(context, "--help"))
        return 2;
    printHelp(context.out);
    return 0;
}

int runVersion(const ModeContext &context)
{
    if (refuseArguments(context, "--version"))
        return 2;
    printVersion(context.out);
    return 0;
}

int runListHolidaysMode(const ModeContext &context)
{
    return runListHolidays(
        context.arguments, context.programFolder + QStringLiteral("/Holiday.ini"), context.out, context.err);
}

int runListKoyomiMode(const ModeContext &context)
{
    const KoyomiCalendar calendar;
    return runListKoyomi(context.arguments, calendar, context.out, context.err);
}

int runPrintToPdfMode(const ModeContext &context)
{
    // Only read: the job writes nothing but its PDF.
    const SettingsStore settings;
    if (settingsUnread(settings, context.err))
        return 1;
    return runPrintToPdf(context.arguments, settings, context.programFolder, context.out, context.err);
}

int runPrintToPngMode(const ModeContext &context)
{
    // Only read: the job writes nothing but its page files.
    const SettingsStore settings;
    if (settingsUnread(settings, context.err))
        return 1;
    return runPrintToPng(context.arguments, settings, context.programFolder, context.out, context.err);
}

// The printer modes are in the desktop module, with CUPS; the iCalendar
// modes in their own, with libical.
int runInModule(const char *module, const char *name, const ModeContext &context)
{
    using Mode = int (*)(const ModeContext &);
    const auto mode = reinterpret_cast<Mode>(moduleFunction(module, name));
    return mode ? mode(context) : 1;
}

int runInDesktopModule(const char *name, const ModeContext &context)
{
    return runInModule("libpiko_desktop.so", name, context);
}

int runExportIcsMode(const ModeContext &context)
{
    return runInModule("libpiko_ics.so", "pikoExportIcs", context);
}

int runImportIcsMode(const ModeContext &context)
{
    return runInModule("libpiko_ics.so", "pikoImportIcs", context);
}

int runPrintToPrinterMode(const ModeContext &context)
{
    return runInDesktopModule("pikoPrintToPrinter", context);
}

int runListPrintersMode(const ModeContext &context)
{
    return runInDesktopModule("pikoListPrinters", context);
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
        { QStringLiteral("--list-koyomi"), QString(), CommandMode::Needs::Nothing, QStringLiteral("FROM TO [--full]"),
            QStringLiteral("FROM から TO まで (yyyy-mm-dd) の毎日の旧暦、六曜、\n"
                           "二十四節気を一覧にします (日本時間、1900 年から 2199 年まで。\n"
                           "--full で雑節と月の満ち欠けも)"),
            runListKoyomiMode },
        { QStringLiteral("--print-to-pdf"), QString(), CommandMode::Needs::Drawing,
            QStringLiteral("FILE [--pages P1-P2] [--paper NAME] [--landscape]"),
            QStringLiteral("保存されている設定と PIKO.CSV のカレンダーを\n"
                           "PDF ファイル FILE に印刷します (用紙は A4 縦、\n"
                           "NAME は A4, A3, B5, Letter など。FILE が - なら標準出力)"),
            runPrintToPdfMode },
        { QStringLiteral("--print-to-png"), QString(), CommandMode::Needs::Drawing,
            QStringLiteral("DIR [--pages P1-P2] [--paper NAME] [--landscape] [--dpi N]"),
            QStringLiteral("同じページを PNG 画像 page-01.png, page-02.png ... として\n"
                           "フォルダー DIR に書き出します (N dpi、既定は 150)"),
            runPrintToPngMode },
        { QStringLiteral("--print-to-printer"), QString(), CommandMode::Needs::Drawing,
            QStringLiteral("NAME [--pages P1-P2] [--paper NAME] [--landscape]"),
            QStringLiteral("同じページを CUPS のプリンタ NAME で印刷します\n"
                           "(CUPS がジョブを受け付けたら終了コード 0)"),
            runPrintToPrinterMode },
        { QStringLiteral("--list-printers"), QString(), CommandMode::Needs::Nothing, QString(),
            QStringLiteral("CUPS のプリンタを一覧にします (* は既定のプリンタ)"), runListPrintersMode },
        { QStringLiteral("--export-ics"), QString(), CommandMode::Needs::CoreApplication, QStringLiteral("FILE"),
            QStringLiteral("PIKO.CSV のメモと休日を iCalendar ファイル FILE に\n"
                           "書き出します (FILE が - なら標準出力)"),
            runExportIcsMode },
        { QStringLiteral("--import-ics"), QString(), CommandMode::Needs::CoreApplication,
            QStringLiteral("FILE [--memo-line 1|2] [--existing keep|replace|append] [--holiday]"),
            QStringLiteral("iCalendar ファイル FILE の予定を PIKO.CSV のメモに\n"
                           "読み込みます (既定はメモ2、後ろに「・」で続ける)。\n"
                           "ぴこれだの起動中は読み込みません"),
            runImportIcsMode },
        { QStringLiteral("--help"), QStringLiteral("-h"), CommandMode::Needs::Nothing, QString(),
            QStringLiteral("この説明を表示します"), runHelp },
        { QStringLiteral("--version"), QStringLiteral("-v"), CommandMode::Needs::Nothing, QString(),
            QStringLiteral("バージョンを表示します"), runVersion },
    };
    return modes;
}
