// SPDX-License-Identifier: MIT
#include "core/settingsstore.h"

#include "core/calendarmodel.h"
#include "core/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PIKO_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIKO_LEAK_CHECKS 1
#endif
#endif
#ifdef PIKO_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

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

// Whether an INI file as Qt writes it ends complete and names every key: a
// write cut short by a full disk loses the end of the file.
bool iniFileHoldsKeys(const QString &path, const QStringList &keys)
{
    static const QRegularExpression plainKey(QStringLiteral("^([A-Za-z0-9_]+/)?[A-Za-z0-9_]+$"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys.isEmpty();
    const QByteArray data = file.readAll();
    if (!keys.isEmpty() && !data.endsWith('\n'))
        return false;
    QSet<QString> found;
    QString section;
    for (const QByteArray &raw : data.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = QString::fromUtf8(line.mid(1, line.size() - 2));
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals).trimmed());
        found.insert(section == QLatin1String("General") ? key : keyPath(section, key));
    }
    for (const QString &key : keys) {
        if (plainKey.match(key).hasMatch() && !found.contains(key))
            return false;
    }
    return true;
}

QString statusText(QSettings::Status status)
{
    if (status == QSettings::FormatError)
        return QStringLiteral("ファイルの形式が正しくないため、書き込みませんでした。");
    return QStringLiteral("ファイルに書き込めません (書き込み権限とディスクの空き容量を確認してください)。");
}

// A QSettings that must never write again: its destruction would, unchecked,
// and so would a write it has already asked the event loop for.
void letGo(std::unique_ptr<QSettings> settings)
{
    QCoreApplication::removePostedEvents(settings.get(), QEvent::UpdateRequest);
#ifdef PIKO_LEAK_CHECKS
    // Let go on purpose, not lost.
    __lsan_ignore_object(settings.get());
#endif
    (void)settings.release();
}

bool linkOrCopy(const QString &from, const QString &to)
{
    // A second name for the old file costs no disk space, so it can be kept on a full disk.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Where QSettings keeps the user's store under the application name, found
// without making one: QSettings reads its file as it is made.
QString userSettingsFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QLatin1Char('/') + SettingsStore::appName + QStringLiteral(".ini");
}

// A file QSettings cannot be pointed at without waiting (a FIFO) or taking the
// machine's memory (a device, a huge file): its values are then kept in a
// QSettings of a path that can never exist, below a device. QSettings shares
// what it holds between stores of one path, so each store has its own.
QString neverAFile()
{
    static std::atomic<int> stores = 0;
    return QStringLiteral("/dev/null/settings-%1.ini").arg(++stores);
}
} // namespace

// QSettings writes on its own at the next turn of the event loop, past every
// check; that write goes through the checked sync instead. After a failure it
// waits for an explicit sync rather than retrying at every turn.
class SettingsStore::AutoSync : public QObject
{
public:
    explicit AutoSync(SettingsStore &store) : m_store(store) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::eventFilter(watched, event);
        if (watched != m_store.m_settings.get())
            return true;
        if (!m_store.m_autoSyncFailed && !m_store.sync())
            m_store.m_autoSyncFailed = true;
        return true;
    }

private:
    SettingsStore &m_store;
};

// Only the user's own file: a system-wide file's values would be copied into
// it at every save.
SettingsStore::SettingsStore() : SettingsStore(userSettingsFile()) { }

SettingsStore::SettingsStore(const QString &iniFile) : m_path(iniFile), m_autoSync(std::make_unique<AutoSync>(*this))
{
    const RegularFileCheck check = checkRegularFile(iniFile);
    if (!check.ok() && check.fault != RegularFileFault::Missing)
        m_readError = check.message;
    m_settings = std::make_unique<QSettings>(m_readError.isEmpty() ? iniFile : neverAFile(), QSettings::IniFormat);
    m_settings->installEventFilter(m_autoSync.get());
}

SettingsStore::~SettingsStore()
{
    if (!sync()) {
        // QSettings would write once more on its destruction, unchecked, and
        // could empty the old file; the program ends, so it is let go instead.
        std::fprintf(stderr, "piko: 設定を保存できませんでした: %s: %s\n", qPrintable(m_path), qPrintable(m_syncError));
        letGo(std::move(m_settings));
    }
}

bool SettingsStore::renewSettings()
{
    // QSettings keeps an error for good once it has one (even one met while
    // it only read the file), so a fresh one takes the values over. The old
    // one is let go unwritten: its destruction would write once more, unchecked.
    QHash<QString, QVariant> values;
    for (const QString &key : m_settings->allKeys())
        values.insert(key, m_settings->value(key));
    const QString path = m_settings->fileName();
    letGo(std::move(m_settings));
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_settings->installEventFilter(m_autoSync.get());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_needsFreshSettings = m_settings->status() != QSettings::NoError;
    return !m_needsFreshSettings;
}

void SettingsStore::markUnsaved()
{
    m_changed = true;
}

bool SettingsStore::sync()
{
    if (!m_readError.isEmpty()) {
        // Never written over: what it held was not read.
        m_syncError = m_changed ? QStringLiteral("起動時に読めなかったため、書き込みませんでした。") : QString();
        return !m_changed;
    }
    if (!m_changed) {
        m_settings->sync();
        m_syncError.clear();
        return true;
    }
    if ((m_needsFreshSettings || m_settings->status() != QSettings::NoError) && !renewSettings()) {
        m_syncError = statusText(m_settings->status());
        return false;
    }
    const QString path = m_settings->fileName();
    // QSettings reads its lock without waiting for nothing but a regular file.
    if (const RegularFileCheck lock = checkRegularFile(path + QStringLiteral(".lock"));
        !lock.ok() && lock.fault != RegularFileFault::Missing) {
        m_syncError = lock.message;
        return false;
    }
    const QString kept = path + QStringLiteral(".kept");
    const bool existed = QFileInfo::exists(path);
    QFile::remove(kept);
    if (existed && !linkOrCopy(path, kept)) {
        m_syncError = QStringLiteral(
            "元のファイルを守れないため、書き込みませんでした (ディスクの空き容量を確認してください)。");
        return false;
    }
    const QStringList keys = m_settings->allKeys();
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::NoError && iniFileHoldsKeys(path, keys)) {
        QFile::remove(kept);
        m_changed = false;
        m_autoSyncFailed = false;
        m_syncError.clear();
        return true;
    }
    // When QSettings gave up before replacing the file, both names are one
    // file: the rename then does nothing and the second name goes.
    if (!existed)
        QFile::remove(path);
    else if (renameOver(kept, path))
        QFile::remove(kept);
    m_needsFreshSettings = true;
    m_syncError = status == QSettings::NoError
        ? QStringLiteral("ファイルを最後まで書き込めませんでした (ディスクの空き容量を確認してください)。")
        : statusText(status);
    return false;
}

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
    markUnsaved();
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
    return getSetting(QString::fromUtf8(key.section), QString::fromUtf8(key.key), fallbackText(key));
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

bool SettingsStore::checkState(const SettingKey &key) const
{
    return wholeNumber(key) == 1;
}

double SettingsStore::decimalNumber(const SettingKey &key) const
{
    double value = 0;
    if (SettingText::parseDecimalNumber(text(key), &value))
        return value;
    SettingText::parseDecimalNumber(fallbackText(key), &value);
    return value;
}

double SettingsStore::fontSize(const SettingKey &key) const
{
    const QString stored = text(key);
    if (SettingText::beginsWithNonFiniteNumber(stored))
        return fontSizeFloor(fallbackText(key));
    return fontSizeFloor(stored);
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

QDate SettingsStore::startMonth(const QDate &today) const
{
    const QDate stored = month(Keys::Start);
    if (CalendarPeriod::fitsSupportedYears(stored))
        return stored;
    return QDate(today.month() >= 10 ? today.year() + 1 : today.year(), 1, 1);
}

bool SettingsStore::storedStartMonthUnusable() const
{
    return !text(Keys::Start).trimmed().isEmpty() && !CalendarPeriod::fitsSupportedYears(month(Keys::Start));
}

int SettingsStore::weekStart() const
{
    const int stored = wholeNumber(Keys::WeekStart);
    return stored < 0 || stored > 6 ? 0 : stored;
}

void SettingsStore::save(const SettingKey &key, const QString &text)
{
    m_settings->setValue(keyPath(key), text);
    markUnsaved();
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

void SettingsStore::saveTwips(const SettingKey &key, double twips)
{
    save(key, SettingText::fromTwips(twips));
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
            saveTwips(*key, posLeftTwips);
        else if (key == &Keys::PosTop)
            saveTwips(*key, posTopTwips);
        else
            save(*key, QString::fromUtf8(key->firstRunText));
    }
}

QString SettingsStore::fileName() const
{
    return m_path;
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

namespace {
// The blanks and digits of the stored forms are ASCII only; matching them by
// hand keeps the regular-expression engine out of every settings read.
bool isAsciiBlank(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && isAsciiBlank(text[at]))
        ++at;
    return at;
}

qsizetype digitsAt(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    return end - at;
}
} // namespace

QDate parseMonth(const QString &text)
{
    // "<1-4 digits>年<1-2 digits>月", blanks around.
    qsizetype at = skipBlanks(text, 0);
    const qsizetype yearDigits = digitsAt(text, at);
    if (yearDigits < 1 || yearDigits > 4 || at + yearDigits >= text.size() || text[at + yearDigits] != u'年')
        return {};
    const int year = QStringView(text).mid(at, yearDigits).toInt();
    at += yearDigits + 1;
    const qsizetype monthDigits = digitsAt(text, at);
    if (monthDigits < 1 || monthDigits > 2 || at + monthDigits >= text.size() || text[at + monthDigits] != u'月')
        return {};
    const int month = QStringView(text).mid(at, monthDigits).toInt();
    if (skipBlanks(text, at + monthDigits + 1) != text.size())
        return {};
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

QString fromTwips(double twips)
{
    // Whole numbers, never an exponent form such as "1e+09".
    return QString::number(std::llround(std::clamp(twips, -2147483648.0, 2147483647.0)));
}

QString fromMonth(const QDate &month)
{
    return QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
}

namespace {
// The text of the number a text begins with: [+-]? (digits [. digits*] | . digits)
// [(e|E) [+-]? digits], after blanks; empty when it begins with none.
QStringView leadingNumberText(const QString &text)
{
    const qsizetype start = skipBlanks(text, 0);
    qsizetype at = start;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    if (const qsizetype whole = digitsAt(text, at); whole > 0) {
        at += whole;
        if (at < text.size() && text[at] == u'.')
            at += 1 + digitsAt(text, at + 1);
    } else if (at < text.size() && text[at] == u'.' && digitsAt(text, at + 1) > 0) {
        at += 1 + digitsAt(text, at + 1);
    } else {
        return {};
    }
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        if (const qsizetype digits = digitsAt(text, exponent); digits > 0)
            at = exponent + digits;
    }
    return QStringView(text).mid(start, at - start);
}
} // namespace

double leadingNumber(const QString &text)
{
    const double v = leadingNumberText(text).toDouble();
    return std::isfinite(v) ? v : 0;
}

bool beginsWithNonFiniteNumber(const QString &text)
{
    if (const QStringView number = leadingNumberText(text); !number.isEmpty())
        return !std::isfinite(number.toDouble());
    qsizetype at = skipBlanks(text, 0);
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    const QStringView rest = QStringView(text).sliced(at);
    return rest.startsWith(u"nan", Qt::CaseInsensitive) || rest.startsWith(u"inf", Qt::CaseInsensitive);
}

qint16 typedWholeNumber(const QString &text)
{
    const double value = leadingNumber(text);
    constexpr double low = std::numeric_limits<qint16>::min();
    constexpr double high = std::numeric_limits<qint16>::max();
    if (value <= low)
        return std::numeric_limits<qint16>::min();
    if (value >= high)
        return std::numeric_limits<qint16>::max();
    // Halves go to the even neighbour, as the usual integer conversion does.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<qint16>(rounded);
}

} // namespace SettingText

double fontSizeFloor(double size)
{
    if (!(size >= 0.5))
        return 0.5;
    return std::min(size, MaxFontSize);
}

double fontSizeFloor(const QString &storedText)
{
    return fontSizeFloor(SettingText::leadingNumber(storedText));
}
