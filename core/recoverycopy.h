// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CalendarModel;

// A copy of the day data kept while the program runs, so that a crash, a
// power cut or a killed process loses no more than the last second of work.
// After a change the whole data is written, atomically, at most once a second;
// a normal save of PIKO.CSV removes it. One copy per data file, in the
// per-user recovery folder.
class RecoveryCopy : public QObject
{
public:
    static constexpr int IntervalMs = 1000;

    RecoveryCopy(const CalendarModel &model, const QString &path, QObject *parent = nullptr);
    ~RecoveryCopy() override;

    QString path() const { return m_path; }

    // The data changed: write the copy now, or when a second has passed since
    // the last write.
    void scheduleWrite();
    bool writePending() const { return m_timer.isActive(); }
    // Writes the copy at once; false with the reason when it cannot be written.
    bool writeNow();
    // PIKO.CSV holds everything: the copy is removed and nothing is pending.
    void discard();

    int writeCount() const { return m_writeCount; }
    // How long the last write took, in microseconds.
    qint64 lastWriteMicroseconds() const { return m_lastWriteMicroseconds; }
    QString lastError() const { return m_lastError; }
    // Called with the reason when a write after a change fails, once until a
    // write succeeds again: the user must know that a crash would now lose
    // the edits. Writes asked for with writeNow() only return their result.
    void setFailureHandler(std::function<void(const QString &reason)> handler) { m_onFailure = std::move(handler); }

private:
    const CalendarModel &m_model;
    QString m_path;
    QTimer m_timer;
    QElapsedTimer m_sinceLastWrite;
    int m_writeCount = 0;
    qint64 m_lastWriteMicroseconds = 0;
    QString m_lastError;
    std::function<void(const QString &)> m_onFailure;
    bool m_failureTold = false;
};

namespace Recovery {
// The per-user folder of the recovery copies.
QString folder();
// The copy of one data file: its name comes from the data file's full path.
QString pathFor(const QString &folder, const QString &dayDataPath);
// True when a copy exists and holds other data than the calendar as read
// from PIKO.CSV; a copy that holds the same is removed.
bool differsFromLoaded(const QString &recoveryPath, const CalendarModel &loaded);
// Moves the copy aside under a name with the time stamp, so it is neither
// offered again nor lost; the new path, or empty when it could not be moved.
QString setAside(const QString &recoveryPath, const QDateTime &when);
// The start-up question.
QString questionText();
} // namespace Recovery
