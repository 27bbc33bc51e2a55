// SPDX-License-Identifier: MIT
// Any text to the rule date parser and the number reader: no fault, and a
// date it accepts reads back the same from its own short form.
#include "fuzz/fuzzsupport.h"
#include "holidays/ruledate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    for (const QString &text : { QString::fromUtf8(bytes), QString::fromLatin1(bytes) }) {
        const std::optional<QDate> date = RuleDate::parse(text);
        if (date) {
            FUZZ_CHECK(date->isValid());
            FUZZ_CHECK(*date >= RuleDate::earliest() && *date <= RuleDate::latest());
            const QString shortForm = QStringLiteral("%1/%2/%3")
                                          .arg(date->year(), 4, 10, QLatin1Char('0'))
                                          .arg(date->month(), 2, 10, QLatin1Char('0'))
                                          .arg(date->day(), 2, 10, QLatin1Char('0'));
            FUZZ_CHECK(RuleDate::parse(shortForm) == date);
        }
        FUZZ_CHECK(RuleDate::leadingNumber(text) >= 0);
    }
    if (size >= 12) {
        qint32 parts[3];
        memcpy(parts, data, sizeof parts);
        RuleDate::build(parts[0], parts[1], parts[2]);
    }
    return 0;
}
