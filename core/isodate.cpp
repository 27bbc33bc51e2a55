// SPDX-License-Identifier: MIT
#include "core/isodate.h"

#include <QRegularExpression>

QDate parseCommandLineDate(const QString &text)
{
    static const QDate earliestDate(100, 1, 1);
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return {};
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd");
    return date >= earliestDate ? date : QDate();
}
