// SPDX-License-Identifier: MIT
#include "core/rescuefile.h"

#include "core/daydatafile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString prefix = QStringLiteral("PIKO-rescue-");
const QString suffix = QStringLiteral(".CSV");

RescueResult writeInto(const CalendarModel &model, const QString &folder, const QString &stamp)
{
    RescueResult result;
    if (!QDir().mkpath(folder)) {
        result.errorString = QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    const QString path = newRescueFilePath(folder, stamp);
    const DayDataWriteResult saved = saveDayData(model, path);
    result.ok = saved.ok;
    result.path = path;
    result.errorString = saved.errorString;
    return result;
}
} // namespace

QString newRescueFilePath(const QString &folder, const QString &stamp)
{
    // Two rescues in one second keep both.
    QString path = folder + QLatin1Char('/') + prefix + stamp + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + prefix + stamp + QStringLiteral("-%1").arg(n) + suffix;
    return path;
}

QString rescueFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

RescueResult writeRescueFile(const CalendarModel &model, const QString &folder, const QDateTime &when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    RescueResult result = writeInto(model, folder, stamp);
    if (result.ok)
        return result;
    const RescueResult inTemp = writeInto(model, QDir::tempPath(), stamp);
    if (inTemp.ok)
        return inTemp;
    return result;
}

QStringList rescueFiles(const QString &folder)
{
    QStringList files;
    const QStringList names = QDir(folder).entryList({ prefix + QLatin1Char('*') + suffix }, QDir::Files, QDir::Name);
    for (const QString &name : names)
        files << QDir(folder).filePath(name);
    return files;
}
