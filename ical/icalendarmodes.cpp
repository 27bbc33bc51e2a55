// SPDX-License-Identifier: MIT
#include "ical/icalendarmodes.h"

#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/settingsstore.h"
#include "core/singleinstance.h"
#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"

#include <QDateTime>
#include <QFileInfo>

#include <optional>

namespace {
void loadCalendar(CalendarModel &model, const SettingsStore &settings, const QString &dayDataFile)
{
    model.fixPeriod(settings.startMonth());
    model.setWeekStart(settings.weekStart());
    loadDayData(model, dayDataFile);
}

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

int runExportIcs(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1String("--"))) {
        err << exportIcsUsage() << Qt::endl;
        return 2;
    }
    const QString &file = arguments.first();
    CalendarModel model;
    loadCalendar(model, settings, dayDataPath(resolveDataFolder(settings, programFolder)));
    const IcsExport::SaveResult saved = IcsExport::save(model, file, QDateTime::currentDateTimeUtc());
    if (!saved.ok) {
        err << QStringLiteral("piko: 「") << file << QStringLiteral("」に書き出せません: ") << saved.errorString
            << Qt::endl;
        return 1;
    }
    out << QStringLiteral("「") << file << QStringLiteral("」に書き出しました。") << Qt::endl;
    return 0;
}

int runImportIcs(const QStringList &arguments, const SettingsStore &settings, const QString &programFolder,
    QTextStream &out, QTextStream &err, const QTimeZone &zone)
{
    QString file;
    IcsImport::Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--memo-line") && hasValue
            && (arguments[i + 1] == QLatin1String("1") || arguments[i + 1] == QLatin1String("2"))) {
            options.memoLine = arguments[++i].toInt();
        } else if (argument == QLatin1String("--existing") && hasValue && existingNamed(arguments[i + 1])) {
            options.existing = *existingNamed(arguments[++i]);
        } else if (argument == QLatin1String("--holiday")) {
            options.markHolidays = true;
        } else if (!argument.startsWith(QLatin1String("--")) && file.isEmpty()) {
            file = argument;
        } else {
            file.clear();
            break;
        }
    }
    if (file.isEmpty()) {
        err << importIcsUsage() << Qt::endl;
        return 2;
    }

    // The same two locks as the window: one per user, one per PIKO.CSV.
    const QString dataFolder = resolveDataFolder(settings, programFolder);
    SingleInstance userLock(SingleInstance::defaultLockFilePath(settings.fileName()));
    SingleInstance folderLock(SingleInstance::dataFolderLockFilePath(dataFolder));
    if (userLock.acquire() == SingleInstance::Result::HeldByAnother
        || folderLock.acquire() == SingleInstance::Result::HeldByAnother) {
        err << QStringLiteral("piko: ぴこれだが起動しているため読み込めません。終了してからもう一度実行してください。")
            << Qt::endl;
        return 1;
    }

    CalendarModel model;
    const QString dayDataFile = dayDataPath(dataFolder);
    loadCalendar(model, settings, dayDataFile);
    const IcsImport::ReadResult read = IcsImport::readCalendarFile(file, model.period(), zone);
    if (!read.ok()) {
        err << QStringLiteral("piko: ") << IcsImport::faultMessage(read, QFileInfo(file).fileName()) << Qt::endl;
        return 1;
    }
    const int placed = IcsImport::apply(model, read.occurrences, options);
    const DayDataWriteResult saved = saveDayData(model, dayDataFile);
    if (!saved.ok) {
        err << QStringLiteral("piko: 「") << dayDataFile << QStringLiteral("」に保存できません: ") << saved.errorString
            << Qt::endl;
        return 1;
    }
    out << QStringLiteral("入れた予定 %1 件、読み飛ばした予定 %2 件、期間外の予定 %3 件")
               .arg(placed)
               .arg(read.skipped)
               .arg(read.outside)
        << Qt::endl;
    return 0;
}
