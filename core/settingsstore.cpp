// SPDX-License-Identifier: MIT
#include "settingsstore.h"

#include <QRegularExpression>
#include <QSettings>

#include <cmath>

const QString SettingsStore::appName = QStringLiteral("ぴこれだ");

namespace {
QString keyPath(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

QString keyPath(const SettingKey &key)
{
    return keyPath(QString::fromUtf8(key.section), QString::fromUtf8(key.key));
}
} // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, appName))
{
}

SettingsStore::SettingsStore(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::getSetting(const QString &section, const QString &key, const QString &defaultText) const
{
    const QVariant value = m_settings->value(keyPath(section, key));
    if (!value.isValid())
        return defaultText;
    // A hand-edited file may hold a list ("a, b"); it is still one text here.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void SettingsStore::saveSetting(const QString &section, const QString &key, const QString &text)
{
    m_settings->setValue(keyPath(section, key), text);
}

bool SettingsStore::contains(const QString &section, const QString &key) const
{
    return m_settings->contains(keyPath(section, key));
}

QString SettingsStore::fallbackText(const SettingKey &key) const
{
    if (key.readDefault)
        return QString::fromUtf8(key.readDefault);
    if (key.firstRunText)
        return QString::fromUtf8(key.firstRunText);
    return {};
}

QString SettingsStore::text(const SettingKey &key) const
{
    const QString section = QString::fromUtf8(key.section);
    const QString name = QString::fromUtf8(key.key);
    if (key.readDefault)
        return getSetting(section, name, QString::fromUtf8(key.readDefault));
    return getSetting(section, name);
}

bool SettingsStore::boolean(const SettingKey &key) const
{
    bool ok = false;
    const bool value = SettingText::parseBoolean(text(key), &ok);
    if (ok)
        return value;
    return SettingText::parseBoolean(fallbackText(key), &ok);
}

int SettingsStore::wholeNumber(const SettingKey &key) const
{
    int value = 0;
    if (SettingText::parseWholeNumber(text(key), &value))
        return value;
    SettingText::parseWholeNumber(fallbackText(key), &value);
    return value;
}

int SettingsStore::wholeNumber(const SettingKey &key, int defaultValue) const
{
    int value = 0;
    const QString stored
        = getSetting(QString::fromUtf8(key.section), QString::fromUtf8(key.key), QString::number(defaultValue));
    if (SettingText::parseWholeNumber(stored, &value))
        return value;
    return defaultValue;
}

double SettingsStore::decimalNumber(const SettingKey &key) const
{
    double value = 0;
    if (SettingText::parseDecimalNumber(text(key), &value))
        return value;
    SettingText::parseDecimalNumber(fallbackText(key), &value);
    return value;
}

qint32 SettingsStore::colour(const SettingKey &key) const
{
    bool ok = false;
    const qlonglong value = text(key).trimmed().toLongLong(&ok);
    if (ok && value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        return static_cast<qint32>(value);
    return fallbackText(key).toInt();
}

QDate SettingsStore::month(const SettingKey &key) const
{
    return SettingText::parseMonth(text(key));
}

void SettingsStore::save(const SettingKey &key, const QString &text)
{
    m_settings->setValue(keyPath(key), text);
}

void SettingsStore::saveBoolean(const SettingKey &key, bool value)
{
    save(key, SettingText::fromBoolean(value));
}

void SettingsStore::saveCheckState(const SettingKey &key, bool checked)
{
    save(key, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::saveWholeNumber(const SettingKey &key, int value)
{
    save(key, QString::number(value));
}

void SettingsStore::saveDecimalNumber(const SettingKey &key, double value)
{
    save(key, SettingText::fromDecimalNumber(value));
}

void SettingsStore::saveColour(const SettingKey &key, qint32 value)
{
    save(key, QString::number(value));
}

void SettingsStore::saveMonth(const SettingKey &key, const QDate &month)
{
    save(key, SettingText::fromMonth(month));
}

bool SettingsStore::isFirstRun() const
{
    // Memo1Flag is written by the first run only and never removed.
    return !m_settings->contains(keyPath(Keys::Memo1Flag));
}

void SettingsStore::writeFirstRunDefaults(double posLeftTwips, double posTopTwips)
{
    // A key that is already there (written by hand before the first start) is kept.
    for (const SettingKey *key : Keys::firstRunOrder) {
        if (m_settings->contains(keyPath(*key)))
            continue;
        if (key == &Keys::PosLeft)
            saveDecimalNumber(*key, posLeftTwips);
        else if (key == &Keys::PosTop)
            saveDecimalNumber(*key, posTopTwips);
        else
            save(*key, QString::fromUtf8(key->firstRunText));
    }
}

void SettingsStore::sync()
{
    m_settings->sync();
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

namespace SettingText {

bool parseBoolean(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    double number = 0;
    if (parseDecimalNumber(t, &number))
        return number != 0;
    *ok = false;
    return false;
}

bool parseWholeNumber(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

bool parseDecimalNumber(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QDate parseMonth(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})年(\\d{1,2})月\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    if (year < 100 || month < 1 || month > 12)
        return {};
    return QDate(year, month, 1);
}

QString fromBoolean(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString fromDecimalNumber(double value)
{
    // Single precision, as the stored positions and sizes always were.
    return QString::number(static_cast<float>(value), 'g', 7);
}

QString fromMonth(const QDate &month)
{
    return QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
}

double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    const double v = match.captured(1).toDouble();
    return std::isfinite(v) ? v : 0;
}

} // namespace SettingText

double fontSizeFloor(double size)
{
    return size < 0.5 ? 0.5 : size;
}

double fontSizeFloor(const QString &storedText)
{
    return fontSizeFloor(SettingText::leadingNumber(storedText));
}
