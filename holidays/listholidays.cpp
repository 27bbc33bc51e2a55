// SPDX-License-Identifier: MIT
#include "holidays/listholidays.h"

#include "core/isodate.h"
#include "core/regularfile.h"
#include "core/streammessenger.h"
#include "holidays/holidayclass.h"
#include "holidays/holidaylookup.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Why the rule file cannot be used, or nothing when it can be read. Only a
// regular file within the size limit is opened, and never waits (a FIFO).
QString ruleFileProblem(const QString &path)
{
    const RegularFileOpen file = openRegularFile(path);
    if (file.fault == RegularFileFault::Missing)
        return QStringLiteral("piko: rule file not found: ") + path;
    const QString cannotRead = QStringLiteral("piko: cannot read rule file: ") + path;
    if (!file.ok())
        return cannotRead + QStringLiteral(" (") + file.reason + u')';
    char first = 0;
    ssize_t got = 0;
    do
        got = ::read(file.fd, &first, 1);
    while (got < 0 && errno == EINTR);
    const int readError = errno;
    ::close(file.fd);
    if (got < 0)
        return cannotRead + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(readError)) + u')';
    return {};
}

struct ListArguments
{
    QDate from;
    QDate to;
    QString rulesFile;
    bool valid = false;
};

ListArguments parseArguments(const QStringList &arguments, const QString &defaultRulesFile)
{
    ListArguments parsed;
    parsed.rulesFile = defaultRulesFile;
    QStringList dates;
    bool rulesGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--rules")) {
            if (rulesGiven || i + 1 >= arguments.size())
                return parsed;
            parsed.rulesFile = arguments[++i];
            rulesGiven = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return parsed;
        } else {
            dates << argument;
        }
    }
    if (dates.size() != 2)
        return parsed;
    parsed.from = parseCommandLineDate(dates[0]);
    parsed.to = parseCommandLineDate(dates[1]);
    parsed.valid
        = parsed.from.isValid() && parsed.to.isValid() && parsed.from <= parsed.to && !parsed.rulesFile.isEmpty();
    return parsed;
}
} // namespace

QString listHolidaysUsage()
{
    return QStringLiteral(
        "usage: piko --list-holidays FROM TO [--rules FILE]  (FROM, TO: yyyy-mm-dd from 0100-01-01 to 9999-12-31, "
        "FROM not after TO)");
}

int runListHolidays(const QStringList &arguments, const QString &defaultRulesFile, QTextStream &out, QTextStream &err)
{
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const ListArguments parsed = parseArguments(arguments, defaultRulesFile);
    if (!parsed.valid) {
        err << listHolidaysUsage() << Qt::endl;
        return 2;
    }
    const QString problem = ruleFileProblem(parsed.rulesFile);
    if (!problem.isEmpty()) {
        err << problem << Qt::endl;
        return 1;
    }

    StreamMessenger messenger(err, &out);
    HolidayClass engine = HolidayClass::forRuleFile(parsed.rulesFile, messenger);
    for (QDate date = parsed.from; date <= parsed.to; date = date.addDays(1)) {
        QString name;
        if (holidayOf(engine, date, &name))
            out << date.toString(u"yyyy-MM-dd") << u'\t' << name << u'\n';
    }
    out.flush();
    return 0;
}
