// SPDX-License-Identifier: MIT
#include "koyomi/listkoyomi.h"

#include "core/isodate.h"
#include "koyomi/koyomi.h"

QString listKoyomiUsage()
{
    return QStringLiteral("usage: piko --list-koyomi FROM TO [--full]  (FROM, TO: yyyy-mm-dd from 0100-01-01 to "
                          "9999-12-31, FROM not after TO; the old calendar is known from 1900-01-01 to 2199-12-31; "
                          "--full adds the 雑節 and the moon's phase)");
}

int runListKoyomi(const QStringList &arguments, const KoyomiCalendar &calendar, QTextStream &out, QTextStream &err)
{
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const bool full = arguments.size() == 3 && arguments[2] == QLatin1String("--full");
    const bool datesOnly = arguments.size() == 2 || full;
    const QDate from = datesOnly ? parseCommandLineDate(arguments[0]) : QDate();
    const QDate to = datesOnly ? parseCommandLineDate(arguments[1]) : QDate();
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
        if (full && day.known)
            out << u'\t' << zassetsuText(day.zassetsu) << u'\t' << moonPhaseName(day.moonPhase);
        else if (full)
            out << "\t-\t-";
        out << u'\n';
    }
    out.flush();
    return 0;
}
