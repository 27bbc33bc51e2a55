// SPDX-License-Identifier: MIT
#include "core/datafolder.h"

#include "core/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString withoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

bool isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
} // namespace

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString resolveDataFolder(const SettingsStore &settings, const QString &programFolder)
{
    const QString path = settings.text(Keys::Path).trimmed();
    if (!path.isEmpty()) {
        // A relative folder is the program's, not wherever the program was started from.
        const QString folder = QDir::fromNativeSeparators(path);
        return withoutTrailingSeparator(QDir::cleanPath(QDir(programFolder).absoluteFilePath(folder)));
    }
    if (isWritableFolder(programFolder))
        return withoutTrailingSeparator(programFolder);
    // Named after the program, not after the running application object: the
    // command line, which names none, prints the calendar the window keeps.
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + SettingsStore::appName;
    QDir().mkpath(perUser);
    return withoutTrailingSeparator(perUser);
}

bool canSaveDayDataIn(const QString &dataFolder)
{
    if (!isWritableFolder(dataFolder))
        return false;
    const QFileInfo file(dayDataPath(dataFolder));
    return !file.exists() || (file.isFile() && file.isWritable());
}

QString dayDataPath(const QString &dataFolder)
{
    return dataFolder + QLatin1Char('/') + QStringLiteral("PIKO.CSV");
}
