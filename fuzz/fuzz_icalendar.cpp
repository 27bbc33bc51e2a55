// SPDX-License-Identifier: MIT
// Any bytes as an iCalendar file: no fault; what is read stays within the
// limits and the period; the import leaves a calendar that PIKO.CSV holds
// unchanged; and the calendar's own export, imported into an empty one of
// the same period, gives its days and month memos back.
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "fuzz/fuzzsupport.h"
#include "ical/icalendarexport.h"
#include "ical/icalendarimport.h"
#include "tests/icalendarfixtures.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>

using IcsImport::Occurrence;
using IcsImport::ReadResult;

namespace {
// Small limits, so that the fuzzer meets them and an input stays quick.
IcsImport::Limits fuzzLimits()
{
    IcsImport::Limits limits;
    limits.maximumFileBytes = 1024 * 1024;
    limits.maximumEvents = 2000;
    limits.maximumLineBytes = 16 * 1024;
    limits.maximumOccurrencesPerEvent = 400;
    limits.maximumOccurrences = 3000;
    limits.maximumRuleSteps = 20000;
    return limits;
}

const QTimeZone &zoneFor(size_t size)
{
    // A zone without summer time, one with, a half-hour one and UTC.
    static const QTimeZone zones[] = { QTimeZone("Asia/Tokyo"), QTimeZone("America/New_York"),
        QTimeZone("Australia/Lord_Howe"), QTimeZone::utc() };
    return zones[size % 4];
}

// The export passes over a Sunday's mark without a memo: the general fill
// gives it every Sunday anyway.
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const IcsImport::Limits limits = fuzzLimits();
    CalendarModel model = emptyCalendar2027();
    const CalendarPeriod period = model.period();
    const ReadResult result = IcsImport::readCalendar(bytes, period, zoneFor(size), limits);
    if (!result.ok()) {
        FUZZ_CHECK(result.occurrences.isEmpty());
        return 0;
    }
    FUZZ_CHECK(result.skipped.size() <= result.events && result.outside <= result.events);
    FUZZ_CHECK(result.occurrences.size() <= limits.maximumOccurrences);
    QHash<int, int> perEvent;
    for (qsizetype i = 0; i < result.occurrences.size(); ++i) {
        const Occurrence &occurrence = result.occurrences[i];
        FUZZ_CHECK(occurrence.firstDay.isValid() && occurrence.lastDay.isValid());
        FUZZ_CHECK(occurrence.firstDay <= occurrence.lastDay);
        FUZZ_CHECK(occurrence.firstDay <= period.lastDay && occurrence.lastDay >= period.firstDay);
        FUZZ_CHECK(++perEvent[occurrence.fileOrder] <= limits.maximumOccurrencesPerEvent);
        if (i > 0)
            FUZZ_CHECK(result.occurrences[i - 1].start <= occurrence.start);
    }

    // The options come from the input, so that every choice is tried.
    IcsImport::Options options;
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    options.memoLine = choice & 1 ? 1 : 2;
    options.existing = static_cast<IcsImport::Existing>((choice >> 1) % 3);
    options.markHolidays = (choice >> 3) & 1;
    // Short memos keep an input quick; the export and the second import keep the default.
    options.maximumMemoLength = 200;
    *model.cellAt(QDate(2027, 5, 3)) = DayCell { -1, QStringLiteral("憲法記念日"), QStringLiteral("買い物") };
    // Every event of the period is counted once: placed, without a summary, or its line taken.
    QSet<int> events;
    for (const Occurrence &occurrence : result.occurrences) {
        // The export's calendar-wide marks and pictures are no events.
        if (occurrence.fileOrder >= 0)
            events << occurrence.fileOrder;
    }
    const IcsImport::Applied applied = IcsImport::apply(model, result.occurrences, options);
    FUZZ_CHECK(applied.placed + applied.withoutSummary + applied.lineTaken == events.size());
    // Nothing lands outside the period, where the table has cells too.
    for (QDate d = model.firstCellDate(); d < period.firstDay; d = d.addDays(1))
        FUZZ_CHECK(model.cellAt(d)->isBlank());

    const QByteArray saved = writeDayData(model);
    CalendarModel reloaded = emptyCalendar2027();
    const DayDataReadResult again = readDayData(reloaded, saved);
    FUZZ_CHECK(again.recordsSkipped == 0);
    FUZZ_CHECK(samePeriodContents(model, reloaded));
    FUZZ_CHECK(writeDayData(reloaded) == saved);

    const QByteArray exported
        = IcsExport::write(model, QDateTime(QDate(2027, 1, 1), QTime(9, 0), QTimeZone::utc()), "0123456789abcdef");
    IcsImport::Limits generous = limits;
    generous.maximumFileBytes = IcsImport::Limits().maximumFileBytes;
    generous.maximumLineBytes = IcsImport::Limits().maximumLineBytes;
    const ReadResult back = IcsImport::readCalendar(exported, period, zoneFor(size), generous);
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back.skipped.isEmpty());
    CalendarModel copy = emptyCalendar2027();
    IcsImport::apply(copy, back.occurrences, IcsImport::Options());
    // Marked Sundays and the memos' exact text come back too.
    FUZZ_CHECK(samePeriodContents(model, copy));
    return 0;
}
