// SPDX-License-Identifier: MIT
#include "core/recoverycopy.h"

#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/regularfile.h"
#include "core/settingsstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

RecoveryCopy::RecoveryCopy(const CalendarModel &model, const QString &path, QObject *parent)
    : QObject(parent), m_model(model), m_path(path)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (writeNow()) {
            m_failureTold = false;
        } else if (!m_failureTold && m_onFailure) {
            m_failureTold = true;
            m_onFailure(m_lastError);
        }
    });
}

RecoveryCopy::~RecoveryCopy() = default;

void RecoveryCopy::scheduleWrite()
{
    if (m_timer.isActive())
        return;
    const qint64 since = m_sinceLastWrite.isValid() ? m_sinceLastWrite.elapsed() : IntervalMs;
    // Through the event loop even when due now, so that the rest of a command's
    // changes are in the copy too.
    m_timer.start(static_cast<int>(std::max<qint64>(0, IntervalMs - since)));
}

bool RecoveryCopy::writeNow()
{
    m_timer.stop();
    QElapsedTimer took;
    took.start();
    m_sinceLastWrite.start();
    const QString folder = QFileInfo(m_path).absolutePath();
    DayDataWriteResult saved;
    if (!QDir().mkpath(folder)) {
        saved.ok = false;
        saved.errorString = QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder));
    } else {
        saved = saveDayData(m_model, m_path);
    }
    m_lastWriteMicroseconds = took.nsecsElapsed() / 1000;
    ++m_writeCount;
    m_lastError = saved.ok ? QString() : saved.errorString;
    return saved.ok;
}

void RecoveryCopy::discard()
{
    m_timer.stop();
    QFile::remove(m_path);
}

namespace Recovery {

QString folder()
{
    // Named after the program, not after the running application object: the
    // command line, which names none, must find the copies the window keeps.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + SettingsStore::appName + QStringLiteral("/recovery");
}

QString pathFor(const QString &folder, const QString &dayDataPath)
{
    const QByteArray key = QFileInfo(dayDataPath).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return folder + QStringLiteral("/PIKO-") + QString::fromLatin1(hash) + QStringLiteral(".CSV");
}

bool differsFromLoaded(const QString &recoveryPath, const CalendarModel &loaded)
{
    // Whatever stands there and cannot be read (a FIFO, a device, a huge
    // file) is no copy to offer: it differs, and is then set aside as damaged.
    const RegularFileRead copy = readRegularFile(recoveryPath);
    if (copy.fault == RegularFileFault::Missing)
        return false;
    if (copy.ok() && copy.bytes == writeDayData(loaded)) {
        QFile::remove(recoveryPath);
        return false;
    }
    return true;
}

QString setAside(const QString &recoveryPath, const QDateTime &when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = recoveryPath.chopped(4) + QStringLiteral("-set-aside-") + stamp;
    QString target = base + QStringLiteral(".CSV");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1.CSV").arg(n);
    return QFile::rename(recoveryPath, target) ? target : QString();
}

QString questionText()
{
    return QStringLiteral("前回は正しく終了しなかったため、保存されていない変更があります。復元しますか？");
}

} // namespace Recovery
