// SPDX-License-Identifier: MIT
#include "ical/icalendarmodes.h"

#include "core/calendardocument.h"
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/outputfile.h"
#include "core/settingsstore.h"
#include "core/singleinstance.h"
#include "core/streammessenger.h"
#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {
// Sets the period and the week start from the settings before the day data is read, so the load
// meets a model that already has its period. The caller must check the result for Unreadable
// before using the model.
DayDataReadResult loadCalendar(CalendarModel &model, const SettingsStore &settings, const QString &dayDataFile)
{
    model.fixPeriod(settings.startMonth());
    model.setWeekStart(settings.weekStart());
    return loadDayData(model, dayDataFile);
}

QString unreadableMessage(const QString &dayDataFile, const QString &reason)
{
    // Both values go into one arg() call, which fills them in a single pass: a "%2" inside the
    // path is not replaced by the reason.
    return QStringLiteral("piko: 「%1」を読み込めません: %2").arg(QDir::toNativeSeparators(dayDataFile), reason);
}

// One line each on standard error, the first 20 of them.
void printSkipped(const QList<IcsImport::SkippedEvent> &skipped, QTextStream &err)
{
    // With 25 skipped events, 20 get a line and the closing line says 5 more.
    constexpr qsizetype shown = 20;
    for (qsizetype i = 0; i < std::min(shown, skipped.size()); ++i)
        err << QStringLiteral("piko: 読み飛ばした予定: ") << IcsImport::skippedText(skipped[i]) << Qt::endl;
    if (skipped.size() > shown)
        err << QStringLiteral("piko: ほかに読み飛ばした予定 %1 件").arg(skipped.size() - shown) << Qt::endl;
}

// "読み込めなかった記録 2 件と期間外の記録 31 件": what the rewrite drops.
QString droppedRecordsText(const DayDataReadResult &loaded)
{
    // Empty when the load dropped nothing; a single part stands without the joining "と".
    QStringList parts;
    if (loaded.recordsSkipped > 0)
        parts << QStringLiteral("読み込めなかった記録 %1 件").arg(loaded.recordsSkipped);
    if (loaded.recordsOutside > 0)
        parts << QStringLiteral("期間外の記録 %1 件").arg(loaded.recordsOutside);
    return parts.join(QStringLiteral("と"));
}

// Exact, case-sensitive match. nullopt lets the argument loop of runImportIcs treat an unknown
// word as a usage error.
std::optional<IcsImport::Existing> existingNamed(const QString &name)
{
    if (name == QLatin1String("keep"))
        return IcsImport::Existing::Keep;
    if (name == QLatin1String("replace"))
        return IcsImport::Existing::Replace;
    if (name == QLatin1String("append"))
        return IcsImport::Existing::Append;
    return std::nullopt;
}
} // namespace

QString exportIcsUsage()
{
    return QStringLiteral("使い方: piko --export-ics FILE");
}

QString importIcsUsage()
{
    return QStringLiteral(
        "使い方: piko --import-ics FILE [--memo-line 1|2] [--existing keep|replace|append] [--holiday]");
}

int runExportIcs(const QStringList &arguments, SettingsStore &settings, const QString &programFolder, QTextStream &out,
    QTextStream &err)
{
    // Exactly one argument, and none that looks like an option: a mistyped "--help" must not
    // become a file name. A single leading dash passes.
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1String("--"))) {
        err << exportIcsUsage() << Qt::endl;
        return 2;
    }
    const QString &file = arguments.first();
    CalendarModel model;
    const QString dayDataFile = dayDataPath(resolveDataFolder(settings, programFolder));
    // An empty calendar written out would pass for the user's.
    const DayDataReadResult loaded = loadCalendar(model, settings, dayDataFile);
    // Checked before save() is called, so a failed load leaves the target file untouched.
    if (loaded.file == DayDataReadResult::File::Unreadable) {
        err << unreadableMessage(dayDataFile, loaded.errorString) << Qt::endl;
        return 1;
    }
    // The time is passed in as UTC, and the identifier comes from the settings, which is why they
    // are not const here.
    const IcsExport::SaveResult saved
        = IcsExport::save(model, file, QDateTime::currentDateTimeUtc(), IcsExport::calendarId(settings));
    if (!saved.ok) {
        err << QStringLiteral("piko: 「") << file << QStringLiteral("」に書き出せません: ") << saved.errorString
            << Qt::endl;
        return 1;
    }
    // On standard output the calendar is all there is.
    if (file != OutputTarget::standardOutputName)
        out << QStringLiteral("「") << file << QStringLiteral("」に書き出しました。") << Qt::endl;
    return 0;
}

int runImportIcs(const QStringList &arguments, SettingsStore &settings, const QString &programFolder, QTextStream &out,
    QTextStream &err, const QTimeZone &zone)
{
    QString file;
    IcsImport::Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--memo-line") && hasValue
            && (arguments[i + 1] == QLatin1String("1") || arguments[i + 1] == QLatin1String("2"))) {
            // ++i takes the value along, so the loop does not read it again as a file name.
            options.memoLine = arguments[++i].toInt();
        } else if (argument == QLatin1String("--existing") && hasValue && existingNamed(arguments[i + 1])) {
            // The condition has already tested this same argument, so the optional holds a value
            // here.
            options.existing = *existingNamed(arguments[++i]);
        } else if (argument == QLatin1String("--holiday")) {
            options.markHolidays = true;
        } else if (!argument.startsWith(QLatin1String("--")) && file.isEmpty()) {
            file = argument;
        } else {
            // Forgetting the file makes the one test after the loop cover both a bad argument and
            // a missing file name.
            file.clear();
            break;
        }
    }
    if (file.isEmpty()) {
        err << importIcsUsage() << Qt::endl;
        return 2;
    }

    // The same two locks as the window: one per user, one per PIKO.CSV.
    StreamMessenger messenger(err);
    CalendarDocument document(settings, messenger, programFolder);
    // Must come before folderLock is built, since the path of that lock is made from the data
    // folder.
    document.findDataFolder();
    // Both locks are taken before PIKO.CSV is loaded and are locals of this function, so they
    // outlive the write at its end. Between load and write, no other holder of these locks can
    // change the data.
    SingleInstance userLock(SingleInstance::defaultLockFilePath(settings.fileName()));
    SingleInstance folderLock(SingleInstance::dataFolderLockFilePath(document.dataFolder()));
    // Only HeldByAnother refuses; with any other result the import goes on. If the first lock is
    // held, the second is not tried.
    if (userLock.acquire() == SingleInstance::Result::HeldByAnother
        || folderLock.acquire() == SingleInstance::Result::HeldByAnother) {
        err << QStringLiteral("piko: ぴこれだが起動しているため読み込めません。終了してからもう一度実行してください。")
            << Qt::endl;
        return 1;
    }

    const QString dayDataFile = QDir::toNativeSeparators(document.dataPath());
    // The period is fixed before the load, in the same order as in loadCalendar, and is used again
    // to sort the file's events into inside and outside.
    document.fixPeriod();
    document.load();
    if (document.dataFileUnreadable()) {
        err << unreadableMessage(dayDataFile, document.loaded().errorString) << Qt::endl;
        return 1;
    }
    // The window's next start would offer the copy, and taking it would undo the import.
    if (document.recoveryCopyWaits()) {
        err << QStringLiteral(
            "piko: 前回ぴこれだが正しく終了しなかったときの、保存されていない変更が残っています (%1)。"
            "ぴこれだを起動して、復元するかどうかを答えてから、もう一度実行してください。")
                   .arg(QDir::toNativeSeparators(document.recoveryPath()))
            << Qt::endl;
        return 1;
    }
    // The whole file is read and judged before the model is changed, so a refused file leaves the
    // calendar as it was loaded.
    const IcsImport::ReadResult read = IcsImport::readCalendarFile(file, document.model().period(), zone);
    if (!read.ok()) {
        err << QStringLiteral("piko: ") << IcsImport::faultMessage(read, QFileInfo(file).fileName()) << Qt::endl;
        return 1;
    }
    // Only a notice: the import goes on with the converted text.
    if (read.readAsCp932)
        err << QStringLiteral("piko: 「") << QFileInfo(file).fileName() << QStringLiteral("」は")
            << IcsImport::encodingText(read) << Qt::endl;
    printSkipped(read.skipped, err);
    IcsImport::Applied applied;
    // The change goes through the document rather than straight to its model. The lambda captures
    // by reference and fills `applied`, which the last message reads.
    document.apply({ IcsImport::stepText(),
        [&](CalendarModel &model) { applied = IcsImport::apply(model, read.occurrences, options); } });
    // Up to here the events are only in memory; this call brings them into PIKO.CSV. The success
    // messages wait for its result.
    const DayDataWriteResult saved = document.writeDataFile();
    if (!saved.ok) {
        err << QStringLiteral("piko: 「") << dayDataFile << QStringLiteral("」に保存できません: ") << saved.errorString
            << Qt::endl;
        return 1;
    }
    // The counts come from the load, as they tell which records the kept original still has and
    // the rewritten file does not.
    if (!document.setAsidePath().isEmpty())
        out << droppedRecordsText(document.loaded()) << QStringLiteral("を含む元のファイルを、次の名前で残しました: ")
            << QDir::toNativeSeparators(document.setAsidePath()) << Qt::endl;
    // One output line is put together from here to the closing endl: first what was applied, then
    // what the read left out. Skipped events do not change the exit code, which stays 0.
    out << IcsImport::appliedText(applied)
        << QStringLiteral("、読み飛ばした予定 %1 件、期間外の予定 %2 件").arg(read.skipped.size()).arg(read.outside);
    if (read.cancelled > 0)
        out << QStringLiteral("、取り消された予定 %1 件").arg(read.cancelled);
    out << Qt::endl;
    return 0;
}
