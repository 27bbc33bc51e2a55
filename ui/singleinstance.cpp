// SPDX-License-Identifier: MIT
#include "singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

SingleInstance::SingleInstance(const QString &lockFilePath) : m_lock(std::make_unique<QLockFile>(lockFilePath))
{
    // Only a dead owner makes a lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}

QString SingleInstance::defaultLockFilePath(const QString &settingsFileName)
{
    // Beside the settings file: one lock per user and per settings store, and
    // creating it touches no setting.
    const QFileInfo settings(settingsFileName);
    QDir().mkpath(settings.absolutePath());
    return settings.absolutePath() + QLatin1Char('/') + settings.completeBaseName() + QStringLiteral(".lock");
}
