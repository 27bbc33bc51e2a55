// SPDX-License-Identifier: MIT
#include "generalholidayfill.h"

#include "calendarmodel.h"
#include "holidayclass.h"
#include "holidaylookup.h"
#include "messenger.h"
#include "settingsstore.h"

QString generalHolidayQuestion()
{
    return QStringLiteral(
        "一般的な休日をセットします。（現在の休日やメモ行は、一般的な休日で初期化されます。）　よろしいですか？");
}

QString generalHolidayStatusText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3を処理中です。")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month())
        .arg(date.day());
}

bool fillGeneralHolidays(CalendarModel &model, HolidayClass &engine, const SettingsStore &settings,
    Messenger &messenger, const std::function<void(const QString &)> &setStatusText,
    const std::function<void()> &refreshView)
{
    const bool memo1InUse = settings.boolean(Keys::Memo1Flag);
    if (!messenger.confirm(generalHolidayQuestion()))
        return false;
    BusyPointer busy(messenger);
    const CalendarPeriod &period = model.period();
    for (QDate date = period.firstDay; date.isValid() && date <= period.lastDay; date = date.addDays(1)) {
        if (setStatusText)
            setStatusText(generalHolidayStatusText(date));
        messenger.processPendingEvents();
        QString name;
        const bool ruleHoliday = holidayOf(engine, date, &name);
        DayCell *cell = model.cellAt(date);
        if (cell == nullptr)
            continue;
        cell->flag = (weekdayNumber(date) == 1 || ruleHoliday) ? -1 : 0;
        cell->memo1 = memo1InUse ? name : QString();
        cell->memo2.clear();
    }
    if (refreshView)
        refreshView();
    return true;
}
