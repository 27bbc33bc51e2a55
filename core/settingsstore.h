// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingkeys.h"

#include <QDate>
#include <QString>

#include <memory>

class QSettings;

// The per-user store of the program's settings. Every value is text; the typed
// readers convert it by its form and fall back to the key's first-run text
// (or its reader default) when the stored text is not of that form.
class SettingsStore
{
public:
    static const QString appName;

    // The user's own store under the application name.
    SettingsStore();
    // A store in the given INI file (tests, tools).
    // A file that is there but cannot be read as one (a FIFO, a device, a
    // folder, beyond 64 MB in size) is never opened: the store starts empty,
    // keeps its values in memory and never writes that file.
    explicit SettingsStore(const QString &iniFile);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    QString getSetting(const QString &section, const QString &key, const QString &defaultText = {}) const;
    void saveSetting(const QString &section, const QString &key, const QString &text);
    bool contains(const QString &section, const QString &key) const;

    // The stored text; a missing key reads as its first-run text (or, for a
    // key the first run does not write, its reader default).
    QString text(const SettingKey &key) const;
    bool boolean(const SettingKey &key) const;
    int wholeNumber(const SettingKey &key) const;
    int wholeNumber(const SettingKey &key, int defaultValue) const;
    // A check box's state: ticked exactly when the whole number is 1.
    bool checkState(const SettingKey &key) const;
    double decimalNumber(const SettingKey &key) const;
    // A font size as fontSizeFloor reads it; a text that names no finite
    // number ("nan", "inf", "1e999") falls back like any malformed value.
    double fontSize(const SettingKey &key) const;
    qint32 colour(const SettingKey &key) const;
    // The month a "yyyy年m月" text names, as its first day; invalid when missing or malformed.
    QDate month(const SettingKey &key) const;
    // The calendar's first month: System/Start, or when it is missing or
    // names a month whose calendar does not fit the years 100 to 9999, the
    // calendar of the year ahead (this year's January until September, next
    // year's from October on).
    QDate startMonth(const QDate &today = QDate::currentDate()) const;
    // System/Start holds a text, but not a month whose calendar fits those years.
    bool storedStartMonthUnusable() const;
    // The first day of the week, WeekDay/Start: 0 Sunday to 6 Saturday, any
    // other number Sunday.
    int weekStart() const;

    void save(const SettingKey &key, const QString &text);
    void saveBoolean(const SettingKey &key, bool value);
    void saveCheckState(const SettingKey &key, bool checked);
    void saveWholeNumber(const SettingKey &key, int value);
    void saveDecimalNumber(const SettingKey &key, double value);
    // A window position: always a whole number of twips.
    void saveTwips(const SettingKey &key, double twips);
    void saveColour(const SettingKey &key, qint32 value);
    void saveMonth(const SettingKey &key, const QDate &month);

    // A first run is one whose store lacks the keys the first run writes.
    bool isFirstRun() const;
    // Writes the first-run values in table order, the window position from
    // where the window was just placed; keys already present are left alone.
    void writeFirstRunDefaults(double posLeftTwips, double posTopTwips);

    // Writes every change to the file. The old file stays whole when the new
    // one cannot be written completely; the values stay in the store then,
    // and the next sync tries again.
    bool sync();
    // Why the last sync failed, empty after a good one.
    QString syncError() const { return m_syncError; }
    QString fileName() const;
    // Why the file was not read (naming it); empty when it was read or missing.
    QString readError() const { return m_readError; }

private:
    class AutoSync;

    QString fallbackText(const SettingKey &key) const;
    void markUnsaved();
    bool renewSettings();
    QString m_path;
    QString m_readError;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AutoSync> m_autoSync;
    QString m_syncError;
    bool m_changed = false;
    bool m_autoSyncFailed = false;
    bool m_needsFreshSettings = false;
};

// Text-form conversions, shared by the readers and the other stored texts.
namespace SettingText {
bool parseBoolean(const QString &text, bool *ok);
bool parseWholeNumber(const QString &text, int *value);
bool parseDecimalNumber(const QString &text, double *value);
QDate parseMonth(const QString &text);
QString fromBoolean(bool value);
QString fromDecimalNumber(double value);
QString fromTwips(double twips);
QString fromMonth(const QDate &month);
// The number a text begins with (blanks skipped), 0 when it begins with none.
double leadingNumber(const QString &text);
// Whether a text begins with a NaN or an infinity, spelled so ("nan", "-inf",
// "Infinity") or as a number too large for a double ("1e999").
bool beginsWithNonFiniteNumber(const QString &text);
// The whole number that a text typed into a number box stands for: the number
// it begins with (0 when none), rounded half to even and held to 16 bits.
qint16 typedWholeNumber(const QString &text);
} // namespace SettingText

// A stored font size: below 0.5 points becomes 0.5, above MaxFontSize becomes MaxFontSize.
double fontSizeFloor(double size);
double fontSizeFloor(const QString &storedText);
