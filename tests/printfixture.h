// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "tests/fakemessenger.h"
#include "tests/ruletestfile.h"

#include <QTemporaryDir>

#include <memory>

// A calendar from a start month with its own settings file, rule file and
// messenger, for the printing tests. The settings hold the first-run values
// unless a test writes others.
struct PrintFixture
{
    explicit PrintFixture(const QDate &startMonth = QDate(2027, 1, 1), const QString &rules = QString())
        : settings(dir.filePath(QStringLiteral("settings.ini")))
    {
        settings.writeFirstRunDefaults(100, 100);
        settings.saveMonth(Keys::Start, startMonth);
        ruleFile = writeRuleFile(dir, rules.isEmpty() ? QStringLiteral("[Holiday]\n") : rules);
        holidays = std::make_unique<HolidayClass>(HolidayClass::forRuleFile(ruleFile, messenger));
        model.fixPeriod(startMonth);
        model.setWeekStart(0);
    }

    // Week start as the open calendar takes it at the start.
    void setWeekStart(int weekStart)
    {
        settings.saveWholeNumber(Keys::WeekStart, weekStart);
        model.setWeekStart(weekStart);
    }

    DayCell &cell(const QDate &date) { return *model.cellAt(date); }

    QTemporaryDir dir;
    SettingsStore settings;
    FakeMessenger messenger;
    QString ruleFile;
    std::unique_ptr<HolidayClass> holidays;
    CalendarModel model;
};
