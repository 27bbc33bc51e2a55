// SPDX-License-Identifier: MIT
// Any text as a stored setting: the text-form readers never fault, accepted
// values write back as texts that read the same, and a settings file of any
// bytes opens through every typed reader.
#include "core/colourvalue.h"
#include "core/settingsstore.h"
#include "fuzz/fuzzsupport.h"

#include <QColor>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file(QStringLiteral("piko.ini"));
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = QString::fromUtf8(bytes);

    bool ok = false;
    const bool flag = SettingText::parseBoolean(text, &ok);
    if (ok) {
        bool again = false;
        FUZZ_CHECK(SettingText::parseBoolean(SettingText::fromBoolean(flag), &again) == flag && again);
    }
    int whole = 0;
    if (SettingText::parseWholeNumber(text, &whole)) {
        int again = 0;
        FUZZ_CHECK(SettingText::parseWholeNumber(QString::number(whole), &again) && again == whole);
    }
    double decimal = 0;
    if (SettingText::parseDecimalNumber(text, &decimal) && std::isfinite(decimal))
        SettingText::parseDecimalNumber(SettingText::fromDecimalNumber(decimal), &decimal);
    const QDate month = SettingText::parseMonth(text);
    if (month.isValid())
        FUZZ_CHECK(SettingText::parseMonth(SettingText::fromMonth(month)) == month);
    SettingText::leadingNumber(text);
    FUZZ_CHECK(fontSizeFloor(text) >= 0.5 || std::isnan(fontSizeFloor(text)));
    if (size >= 4) {
        qint32 value;
        memcpy(&value, data, sizeof value);
        ColourValue::toColor(value);
    }

    SettingsStore store(file.write(bytes));
    for (const SettingKey *key : Keys::firstRunOrder) {
        store.text(*key);
        store.boolean(*key);
        store.wholeNumber(*key);
        store.decimalNumber(*key);
        store.colour(*key);
        store.month(*key);
    }
    store.month(Keys::Start);
    store.text(Keys::Path);
    return 0;
}
