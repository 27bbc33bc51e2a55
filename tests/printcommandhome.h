// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/settingkeys.h"
#include "core/settingsstore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The folders a print command runs in: a home with a program folder holding
// the shipped rule file, a data folder with a small calendar (a marked day
// with both memos, a month memo) and a settings store naming it, and an empty
// folder for the output.
struct PrintCommandHome
{
    QTemporaryDir home;
    QTemporaryDir out;
    QString programFolder;
    QString dataFolder;
    std::unique_ptr<SettingsStore> settings;

    bool create()
    {
        programFolder = home.filePath(QStringLiteral("program"));
        dataFolder = home.filePath(QStringLiteral("calendar"));
        if (!QDir().mkpath(programFolder) || !QDir().mkpath(dataFolder)
            || !QDir().mkpath(home.filePath(QStringLiteral("config"))))
            return false;
        if (!QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
                programFolder + QStringLiteral("/Holiday.ini")))
            return false;
        settings = std::make_unique<SettingsStore>(home.filePath(QStringLiteral("config/ぴこれだ.ini")));
        settings->save(Keys::Path, dataFolder);
        settings->saveMonth(Keys::Start, QDate(2026, 10, 1));
        settings->saveBoolean(Keys::MonthBlng, true);
        if (!settings->sync())
            return false;

        CalendarModel model;
        model.fixPeriod(QDate(2026, 10, 1));
        model.setWeekStart(0);
        *model.cellAt(QDate(2026, 12, 24)) = DayCell { -1, QStringLiteral("イブ"), QStringLiteral("ケーキ") };
        model.month(3).monthMemo = QStringLiteral("年末の大掃除");
        return saveDayData(model, dayDataPath(dataFolder)).ok;
    }
};
