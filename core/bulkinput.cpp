// SPDX-License-Identifier: MIT
#include "core/bulkinput.h"

#include "core/calendarhistory.h"
#include "core/calendarmodel.h"

namespace BulkInput {

QString weekCaption(int week)
{
    static const QStringList captions
        = { QString(), QStringLiteral("第一"), QStringLiteral("第二"), QStringLiteral("第三"), QStringLiteral("第四") };
    return week >= 1 && week <= 4 ? captions.at(week) : QString();
}

QString weekdayCaption(int weekday)
{
    static const QStringList captions = { QStringLiteral("日曜日"), QStringLiteral("月曜日"), QStringLiteral("火曜日"),
        QStringLiteral("水曜日"), QStringLiteral("木曜日"), QStringLiteral("金曜日"), QStringLiteral("土曜日") };
    return weekday >= 0 && weekday <= 6 ? captions.at(weekday) : QString();
}

QString memoLineCaption(int memoLine)
{
    return memoLine == 2 ? QStringLiteral("メモ２") : QStringLiteral("メモ１");
}

bool okEnabled(const BulkInputChoice &choice)
{
    bool someWeek = false;
    for (int week = 1; week <= 4; ++week)
        someWeek = someWeek || choice.weeks[week];
    // The week boxes are enabled exactly while "指定" is selected.
    const bool weeksChosen = choice.everyWeek || someWeek;

    bool someWeekday = false;
    for (bool checked : choice.weekdays)
        someWeekday = someWeekday || checked;

    return weeksChosen && someWeekday;
}

QString question(const BulkInputChoice &choice)
{
    QString weekPhrase;
    if (choice.everyWeek) {
        weekPhrase = QStringLiteral("毎週");
    } else {
        QStringList weeks;
        for (int week = 1; week <= 4; ++week) {
            if (choice.weeks[week])
                weeks << weekCaption(week);
        }
        weekPhrase = weeks.join(QStringLiteral("、"));
    }

    QStringList weekdays;
    for (int weekday = 0; weekday <= 6; ++weekday) {
        if (choice.weekdays[weekday])
            weekdays << weekdayCaption(weekday);
    }
    const QString dayPhrase = weekdays.join(QStringLiteral("と"));

    if (choice.action == BulkInputChoice::Action::Memo) {
        return weekPhrase + dayPhrase + QStringLiteral("の") + memoLineCaption(choice.memoLine) + QStringLiteral("を「")
            + choice.memoText + QStringLiteral("」にします。よろしいですか？");
    }
    const QString mark
        = choice.action == BulkInputChoice::Action::Holiday ? QStringLiteral("休日") : QStringLiteral("平日");
    return weekPhrase + dayPhrase + QStringLiteral("を") + mark + QStringLiteral("にします。よろしいですか？");
}

int weekOfMonth(int dayOfMonth)
{
    return (dayOfMonth - 1) / 7 + 1;
}

int apply(CalendarModel &model, const BulkInputChoice &choice)
{
    int matched = 0;
    const QDate last = model.period().lastDay;
    for (QDate d = model.firstCellDate(); d.isValid() && d <= last; d = d.addDays(1)) {
        if (!choice.weekdays[weekdayNumber(d) - 1])
            continue;
        if (!choice.everyWeek) {
            const int n = weekOfMonth(d.day());
            if (n == 5 || !choice.weeks[n])
                continue;
        }
        DayCell *cell = model.cellAt(d);
        if (!cell)
            continue;
        if (choice.action == BulkInputChoice::Action::Memo) {
            if (choice.memoLine == 1)
                cell->memo1 = choice.memoText;
            else
                cell->memo2 = choice.memoText;
        } else {
            cell->flag = choice.action == BulkInputChoice::Action::Holiday ? -1 : 0;
        }
        ++matched;
    }
    return matched;
}

CalendarEdit edit(const BulkInputChoice &choice)
{
    return { bulkInputText(), [choice](CalendarModel &model) { apply(model, choice); } };
}

} // namespace BulkInput
