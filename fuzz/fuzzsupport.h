// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"
#include "core/messenger.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMessageLogger>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Answers nothing: the readers under test may report as much as they like.
class SilentMessenger : public Messenger
{
public:
    void beep() override { }
    void showError(const QString &, const QString &) override { }
    void showInformation(const QString &, const QString &) override { }
    bool confirm(const QString &) override { return false; }
    bool confirmAfterError(const QString &) override { return false; }
    void showPlain(const QString &) override { }
    void setBusy(bool) override { }
    void processPendingEvents() override { }
};

// The period's days, month memos and pictures alike in both.
inline bool samePeriodContents(const CalendarModel &a, const CalendarModel &b)
{
    for (int i = 0; i < CalendarModel::MonthCount; ++i) {
        if (a.month(i).pictureFile != b.month(i).pictureFile || a.month(i).monthMemo != b.month(i).monthMemo)
            return false;
    }
    for (QDate d = a.period().firstDay; d <= a.period().lastDay; d = d.addDays(1)) {
        const DayCell *x = a.cellAt(d);
        const DayCell *y = b.cellAt(d);
        if (!x || !y || x->flag != y->flag || x->memo1 != y->memo1 || x->memo2 != y->memo2)
            return false;
    }
    return true;
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// One file, rewritten for every input, in memory where the system has a
// RAM disk, for the readers that only take a path.
class FuzzFile
{
public:
    explicit FuzzFile(const QString &name)
        : m_dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/piko-fuzz-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/piko-fuzz-XXXXXX")),
          m_path(m_dir.filePath(name))
    {
    }

    const QString &write(const QByteArray &bytes)
    {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        return m_path;
    }

    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Qt's warnings about damaged input cost more than the reads; fatal messages
// still abort.
inline const bool fuzzQuietQt = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return true;
}();

// The RSS limit is for what the readers take: AddressSanitizer's quarantine
// of freed memory, 256 MB unless told, would count against it as well.
// Defined here, not inline: each harness includes this header once.
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "quarantine_size_mb=64";
}

// A failed property: abort so the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            __builtin_trap();                                                                                          \
    } while (false)
