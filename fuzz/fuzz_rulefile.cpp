// SPDX-License-Identifier: MIT
// Any bytes as Holiday.ini: the reader, a table build and lookups in and out
// of the window never fault, and every mark names a rule that was read.
#include "fuzz/fuzzsupport.h"
#include "holidays/holidayclass.h"
#include "holidays/inireader.h"

#include <QDate>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file(QStringLiteral("Holiday.ini"));
    static SilentMessenger messenger;
    const QByteArray bytes = fuzzBytes(data, size);

    const IniReader ini = IniReader::fromBytes(bytes);
    for (const char *section : { "Monthly", "MonthDay", "Day", "MonthWeek", "Special" }) {
        const QString name = QString::fromLatin1(section);
        const QStringList keys = ini.keyNames(name);
        qsizetype listBytes = 0;
        for (const QString &key : keys) {
            FUZZ_CHECK(ini.value(name, key).size() <= IniReader::TextLimit);
            listBytes += key.size() + 1;
        }
        FUZZ_CHECK(listBytes <= IniReader::TextLimit);
    }

    HolidayClass holidays = HolidayClass::forRuleFile(file.write(bytes), messenger);
    // The first bytes choose the first lookup's month, so windows across
    // leap years and the ends of the date range are tried too.
    const int year = size > 1 ? 100 + (data[0] << 8 | data[1]) % 9900 : 2000;
    const int month = size > 2 ? 1 + data[2] % 12 : 4;
    QString name;
    for (const QDate &day : { QDate(year, month, 1), QDate(year, month, 1).addDays(400),
             QDate(year, month, 1).addDays(-40), QDate(9999, 12, 31), QDate(100, 1, 1) }) {
        if (!day.isValid())
            continue;
        holidays.IsHoliday(day.toString(QStringLiteral("yyyy/MM/dd")), name);
        for (int offset = 0; offset < HolidayClass::MarkCount; ++offset) {
            const qint16 mark = holidays.markAt(offset);
            FUZZ_CHECK(mark >= 0 && (mark < holidays.nextRuleIndex() || mark == HolidayClass::SubstituteIndex));
        }
    }
    holidays.IsHoliday(QString::fromUtf8(bytes.left(40)), name);
    return 0;
}
