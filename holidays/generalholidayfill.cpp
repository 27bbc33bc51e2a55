// SPDX-License-Identifier: MIT
#include "holidays/generalholidayfill.h"

#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "core/settingsgroups.h"
#include "core/settingsstore.h"
#include "holidays/holidayclass.h"
#include "holidays/holidaylookup.h"

#include <QMap>

#include <algorithm>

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

namespace {
const QString springEquinox = QStringLiteral("春分の日");
const QString autumnEquinox = QStringLiteral("秋分の日");

// The equinox day that a March or a September of the calendar should hold, and
// whether the rules gave it.
class EquinoxCheck
{
public:
    void see(const QDate &date, const QString &name)
    {
        const QString wanted = equinoxOf(date.month());
        if (wanted.isEmpty())
            return;
        const QDate month(date.year(), date.month(), 1);
        if (!m_months.contains(month))
            m_months.insert(month, false);
        if (name == wanted)
            m_months[month] = true;
    }

    QList<QDate> monthsWithout() const
    {
        QList<QDate> months;
        for (auto it = m_months.cbegin(); it != m_months.cend(); ++it) {
            if (!it.value())
                months << it.key();
        }
        return months;
    }

    static QString equinoxOf(int month)
    {
        if (month == 3)
            return springEquinox;
        if (month == 9)
            return autumnEquinox;
        return {};
    }

private:
    QMap<QDate, bool> m_months;
};
} // namespace

QString missingEquinoxMessage(const QList<QDate> &months)
{
    // "2046年の秋分の日と2047年の春分の日", "2047年の春分の日と秋分の日"
    QString lines;
    QStringList equinoxNames;
    QList<std::pair<int, QStringList>> byYear;
    for (const QDate &month : months) {
        const QString equinox = EquinoxCheck::equinoxOf(month.month());
        lines += QStringLiteral("\u3000%1年%2月（%3）\n").arg(month.year()).arg(month.month()).arg(equinox);
        if (!equinoxNames.contains(equinox))
            equinoxNames << equinox;
        if (byYear.isEmpty() || byYear.last().first != month.year())
            byYear.append(std::make_pair(month.year(), QStringList()));
        byYear.last().second << equinox;
    }
    std::sort(equinoxNames.begin(), equinoxNames.end(),
        [](const QString &a, const QString &b) { return a == springEquinox && b != springEquinox; });
    QStringList perYear;
    for (const auto &[year, names] : byYear)
        perYear << QStringLiteral("%1年の%2").arg(year).arg(names.join(u'と'));
    return QStringLiteral("次の月に、%1が入りませんでした。\n\n").arg(equinoxNames.join(u'・')) + lines
        + QStringLiteral("\nHoliday.ini に、%1が書かれていないためです。\n"
                         "書き足し方は、ヘルプ（F1キー）の「休日のルールファイル（Holiday.ini）」にある"
                         "「春分の日・秋分の日を新しい年の分まで加える」で説明しています。")
              .arg(perYear.join(QStringLiteral("と")));
}

bool fillGeneralHolidays(CalendarModel &model, HolidayClass &engine, const SettingsStore &settings,
    Messenger &messenger, const std::function<void(const QString &)> &setStatusText,
    const std::function<void()> &refreshView)
{
    const bool memo1InUse = DaySettings::read(settings).memo1Shown;
    if (!messenger.confirm(generalHolidayQuestion()))
        return false;
    EquinoxCheck equinoxes;
    {
        BusyPointer busy(messenger);
        const CalendarPeriod &period = model.period();
        for (QDate date = period.firstDay; date.isValid() && date <= period.lastDay; date = date.addDays(1)) {
            if (setStatusText)
                setStatusText(generalHolidayStatusText(date));
            messenger.processPendingEvents();
            QString name;
            const bool ruleHoliday = holidayOf(engine, date, &name);
            equinoxes.see(date, ruleHoliday ? name : QString());
            DayCell *cell = model.cellAt(date);
            if (cell == nullptr)
                continue;
            cell->flag = (weekdayNumber(date) == 1 || ruleHoliday) ? -1 : 0;
            cell->memo1 = memo1InUse ? name : QString();
            cell->memo2.clear();
        }
        if (refreshView)
            refreshView();
    }
    // Told once the calendar shows the fill and the pointer is back: a year the rule file
    // does not reach yet would otherwise pass without its equinox days unnoticed.
    const QList<QDate> lacking = equinoxes.monthsWithout();
    if (!lacking.isEmpty())
        messenger.showInformation(missingEquinoxMessage(lacking));
    return true;
}
