// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running program per user. The lock names its owner's process, so a lock
// left by a crashed instance is taken over instead of blocking the next start.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &lockFilePath);
    ~SingleInstance();

    // True when this instance is the only one; the lock is held until destruction.
    bool acquire();

    static QString defaultLockFilePath(const QString &settingsFileName);

private:
    std::unique_ptr<QLockFile> m_lock;
};
