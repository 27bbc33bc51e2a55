// SPDX-License-Identifier: MIT
// Any bytes as PIKO.CSV: no fault, and what the reader kept survives a save
// and a second read unchanged.
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "fuzz/fuzzsupport.h"

#include <QDate>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    CalendarModel first;
    first.fixPeriod(QDate(2000, 4, 1));
    first.setWeekStart(size > 0 ? data[0] % 7 : 0);
    readDayData(first, bytes);

    const QByteArray saved = writeDayData(first);
    CalendarModel second;
    second.fixPeriod(QDate(2000, 4, 1));
    second.setWeekStart(first.weekStart());
    const DayDataReadResult again = readDayData(second, saved);
    FUZZ_CHECK(again.recordsSkipped == 0);
    FUZZ_CHECK(samePeriodContents(first, second));
    FUZZ_CHECK(writeDayData(second) == saved);
    return 0;
}
