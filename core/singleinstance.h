// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

// One running program per lock: one beside the settings (per user) and one in
// the data folder (per PIKO.CSV). The lock names its owner's process, so a
// lock that no live instance holds is taken over instead of blocking the next
// start: a crashed instance's, a damaged one that names no owner, or one whose
// process of this machine is not this program. A lock of another machine (a
// shared home folder) still counts as held.
class SingleInstance
{
public:
    enum class Result {
        Acquired,
        HeldByAnother,
        // The lock cannot be made (a folder that cannot be written): nothing to protect there.
        Unavailable,
        // Something else is in the lock's place (a FIFO, a device, a folder):
        // errorString() names it.
        NotALockFile,
    };

    // programName: the executable's file name that a live owner must have;
    // empty means this process's own.
    explicit SingleInstance(const QString &lockFilePath, const QString &programName = {});
    ~SingleInstance();

    // The lock is held until destruction.
    Result acquire();
    QString errorString() const { return m_errorString; }

    static QString defaultLockFilePath(const QString &settingsFileName);
    static QString dataFolderLockFilePath(const QString &dataFolder);

private:
    bool ownerIsGone();

    class LockFile;
    std::unique_ptr<LockFile> m_lock;
    QString m_path;
    QString m_programName;
    QString m_errorString;
};
