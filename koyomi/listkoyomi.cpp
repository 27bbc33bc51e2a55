// SPDX-License-Identifier: MIT
#include "koyomi/listkoyomi.h"

#include "core/isodate.h"
#include "koyomi/koyomi.h"

QString listKoyomiUsage()
{
    return QStringLiteral("usage: piko --list-koyomi FROM TO  (FROM, TO: yyyy-mm-dd from 0100-01-01 to 9999-12-31, "
                          "FROM not after TO; the old calendar is known from 1900-01-01 to 2199-12-31)");
}

int runListKoyomi(const QStringList &arguments, const KoyomiCalendar &calendar, QTextStream &out, QTextStream &err)
{
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const QDate from = arguments.size() == 2 ? parseCommandLineDate(arguments[0]) : QDate();
    const QDate to = arguments.size() == 2 ? parseCommandLineDate(arguments[1]) : QDate();
    if (!from.isValid() || !to.isValid() || from > to) {
        err << listKoyomiUsage() << Qt::endl;
        return 2;
    }
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        const KoyomiDay day = calendar.dayOf(date);
        out << date.toString(u"yyyy-MM-dd") << u'\t';
        if (day.known)
            out << kyurekiText(day) << u'\t' << rokuyoName(day.rokuyo) << u'\t' << solarTermName(day.solarTerm);
        else
            out << "-\t-\t-";
        out << u'\n';
    }
    out.flush();
    return 0;
}
