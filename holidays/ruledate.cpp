// SPDX-License-Identifier: MIT
#include "holidays/ruledate.h"

namespace RuleDate {
namespace {
constexpr qint64 numberCeiling = 1'000'000'000;

bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

QDate earliest()
{
    return QDate(100, 1, 1);
}

QDate latest()
{
    return QDate(9999, 12, 31);
}

std::optional<QDate> parse(QStringView text)
{
    text = text.trimmed();
    const qsizetype firstSlash = text.indexOf(u'/');
    if (firstSlash < 0)
        return std::nullopt;
    const qsizetype secondSlash = text.indexOf(u'/', firstSlash + 1);
    if (secondSlash < 0)
        return std::nullopt;
    const QStringView year = text.first(firstSlash);
    const QStringView month = text.sliced(firstSlash + 1, secondSlash - firstSlash - 1);
    const QStringView day = text.sliced(secondSlash + 1);
    if (!isAsciiDigits(year) || !isAsciiDigits(month) || !isAsciiDigits(day))
        return std::nullopt;
    if (year.size() < 3 || year.size() > 4 || month.size() > 2 || day.size() > 2)
        return std::nullopt;
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    if (!date.isValid() || date < earliest() || date > latest())
        return std::nullopt;
    return date;
}

QDate build(qint64 year, qint64 month, qint64 day)
{
    const qint64 monthsFromZero = year * 12 + (month - 1);
    const qint64 normalYear = monthsFromZero >= 0 ? monthsFromZero / 12 : (monthsFromZero - 11) / 12;
    const int normalMonth = static_cast<int>(monthsFromZero - normalYear * 12) + 1;
    if (normalYear < -100000 || normalYear > 100000)
        return {};
    const QDate first(static_cast<int>(normalYear), normalMonth, 1);
    return first.addDays(day - 1);
}

qint64 leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > numberCeiling)
            value = numberCeiling;
    }
    return value;
}

} // namespace RuleDate
