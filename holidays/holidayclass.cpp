// SPDX-License-Identifier: MIT
#include "holidays/holidayclass.h"

#include "core/calendarmodel.h"
#include "holidays/inireader.h"
#include "holidays/ruledate.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {
const QString substituteName = QStringLiteral("振替休日");
const QString badDataText = QStringLiteral("HolidayINI BAD Data:");
const QString badModifierText = QStringLiteral("日付の誤り HolidayINI:");
const QString weekdayLetters = QStringLiteral("sunmontuewedthufrisat");
constexpr int shortestDateText = 7;
constexpr qint64 largestMonthlyDay = 32767;

QString ruleFileIn(const QString &programFolder)
{
    QString path = programFolder;
    if (!path.endsWith(u'/') && !path.endsWith(QDir::separator()))
        path += u'/';
    return path + QStringLiteral("Holiday.ini");
}
} // namespace

HolidayClass::HolidayClass(const QString &programFolder, Messenger &messenger)
    : HolidayClass(RuleFile { ruleFileIn(programFolder) }, messenger)
{
}

HolidayClass::HolidayClass(const RuleFile &ruleFile, Messenger &messenger)
    : m_iniPath(ruleFile.path), m_messenger(messenger)
{
    m_holidayNames[SubstituteIndex] = substituteName;
}

HolidayClass HolidayClass::forRuleFile(const QString &ruleFilePath, Messenger &messenger)
{
    return HolidayClass(RuleFile { ruleFilePath }, messenger);
}

bool HolidayClass::IsHoliday(const QString &TargetDateSTR, QString &retHolidayName)
{
    if (TargetDateSTR.size() <= shortestDateText) {
        retHolidayName = QStringLiteral("Err:Check TargetDateSTR's length");
        return false;
    }
    const std::optional<QDate> parsed = RuleDate::parse(TargetDateSTR);
    if (!parsed) {
        retHolidayName = QStringLiteral("Err:Bad TargetDateSTR");
        return false;
    }
    const QDate date = *parsed;
    if (HolidayInit && !inWindow(date)) {
        HolidayInit = false;
        StartDate = QDate();
    }
    if (!HolidayInit) {
        const QDate monthBefore = date.addMonths(-1);
        StartDate = QDate(monthBefore.year(), monthBefore.month(), 1);
        buildTable();
    }
    const qint16 index = inWindow(date) ? m_holidayMarks[static_cast<size_t>(offsetOf(date))] : NoHoliday;
    retHolidayName = m_holidayNames[static_cast<size_t>(index)];
    return index != NoHoliday;
}

void HolidayClass::buildTable()
{
    m_holidayMarks.fill(NoHoliday);
    m_nextRuleIndex = 1;
    ++m_buildCount;
    if (!StartDate.isValid())
        return;
    const IniReader &ini = rules();
    for (const char *section : { "Monthly", "MonthDay", "Day", "MonthWeek", "Special" })
        readSection(ini, QString::fromLatin1(section));
    HolidayInit = true;
}

HolidayClass::RuleFileStamp HolidayClass::stampOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { true, static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino), info.st_size,
        info.st_mtim.tv_sec, info.st_mtim.tv_nsec };
}

const IniReader &HolidayClass::rules()
{
    const RuleFileStamp stamp = stampOf(m_iniPath);
    if (m_rules && stamp == m_rulesStamp)
        return *m_rules;
    RegularFileCheck fault;
    m_rules = std::make_shared<const IniReader>(IniReader::fromFile(m_iniPath, &fault));
    m_rulesStamp = stamp;
    ++m_readCount;
    // Said once for each state of the file, not at every window: no rule of it is read.
    if (!fault.ok() && fault.fault != RegularFileFault::Missing)
        m_messenger.showError(fault.message);
    return *m_rules;
}

qint16 HolidayClass::markAt(int offset) const
{
    if (offset < 0 || offset >= MarkCount)
        return NoHoliday;
    return m_holidayMarks[static_cast<size_t>(offset)];
}

QString HolidayClass::holidayName(int index) const
{
    if (index < 0 || index >= NameCount)
        return {};
    return m_holidayNames[static_cast<size_t>(index)];
}

void HolidayClass::readSection(const IniReader &ini, const QString &section)
{
    const QStringList keys = ini.keyNames(section);
    if (keys.isEmpty())
        return;
    m_holidayNames[0].clear();
    m_holidayNames[SubstituteIndex] = substituteName;
    for (const QString &key : keys) {
        if (m_nextRuleIndex == SubstituteIndex)
            break;
        m_holidayNames[static_cast<size_t>(m_nextRuleIndex)] = key.size() >= 2 ? key.chopped(2) : QString();

        const QStringList fields = ini.value(section, key).split(u',');
        const QString &pattern = fields.first();
        ValidityRange range { RuleDate::earliest(), RuleDate::latest() };
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QString &field = fields[i];
            const std::optional<QDate> date
                = RuleDate::parse(QStringView(field).sliced(qMin<qsizetype>(1, field.size())));
            if (field.startsWith(u's') && date)
                range.first = *date;
            else if (field.startsWith(u'e') && date)
                range.last = *date;
            else
                m_messenger.showError(badModifierText + key);
        }

        applyRule(pattern, m_nextRuleIndex, range);
        ++m_nextRuleIndex;
    }
}

void HolidayClass::applyRule(const QString &pattern, qint16 index, const ValidityRange &range)
{
    if (!pattern.contains(u'*'))
        applyDatePattern(pattern, index, range);
    else if (pattern.contains(QLatin1String("****/*")))
        applyMonthlyPattern(pattern, index, range);
    else if (pattern.size() < 11) {
        if (pattern.contains(QLatin1String("****/")))
            applyYearlyPattern(pattern, index, range);
    } else if (pattern.contains(QLatin1String("Special")))
        applyBridgePattern(pattern, index, range);
    else
        applyWeekdayPattern(pattern, index, range);
}

void HolidayClass::applyDatePattern(const QString &pattern, qint16 index, const ValidityRange &range)
{
    const std::optional<QDate> date = RuleDate::parse(pattern);
    if (!date) {
        reportBadData(pattern);
        return;
    }
    if (inWindow(*date) && range.contains(*date)) {
        mark(*date, index);
        markSubstitute(*date);
    }
}

void HolidayClass::applyMonthlyPattern(const QString &pattern, qint16 index, const ValidityRange &range)
{
    const qint64 day = RuleDate::leadingNumber(QStringView(pattern).sliced(pattern.lastIndexOf(u'/') + 1));
    if (day > largestMonthlyDay) {
        reportBadData(pattern);
        return;
    }
    for (int i = 0; i <= 15; ++i) {
        const QDate date = RuleDate::build(StartDate.year(), StartDate.month() + i, day);
        if (!range.contains(date))
            continue;
        if (inWindow(date))
            mark(date, index);
    }
}

void HolidayClass::applyYearlyPattern(const QString &pattern, qint16 index, const ValidityRange &range)
{
    for (int i = 0; i <= 2; ++i) {
        // A window at either end of the calendar reaches into a year that no rule date can
        // hold; the rule is not at fault for that.
        const int year = StartDate.year() + i;
        if (year < RuleDate::earliest().year() || year > RuleDate::latest().year())
            continue;
        const std::optional<QDate> date = RuleDate::parse(QString::number(year) + pattern.mid(4));
        if (!date) {
            reportBadData(pattern);
            return;
        }
        if (!range.contains(*date))
            continue;
        if (inWindow(*date)) {
            mark(*date, index);
            markSubstitute(*date);
        }
    }
}

void HolidayClass::applyBridgePattern(const QString &pattern, qint16 index, const ValidityRange &range)
{
    const qsizetype lastSlash = pattern.lastIndexOf(u'/');
    if (lastSlash < 5) {
        reportBadData(pattern);
        return;
    }
    const qint64 month = RuleDate::leadingNumber(QStringView(pattern).sliced(5, lastSlash - 5));
    const qint64 day = RuleDate::leadingNumber(QStringView(pattern).mid(lastSlash + 1, 2));
    if (month <= 0 || day <= 0) {
        reportBadData(pattern);
        return;
    }
    for (int i = 0; i <= 2; ++i) {
        const QDate date = RuleDate::build(StartDate.year() + i, month, day);
        if (!date.isValid() || !range.contains(date))
            continue;
        const qint64 offset = offsetOf(date);
        if (offset < 1 || offset > WindowDays - 2)
            continue;
        const QDate before = date.addDays(-1);
        const QDate after = date.addDays(1);
        if ((weekdayNumber(before) == 1 || isMarked(before)) && (weekdayNumber(after) == 1 || isMarked(after)))
            mark(date, index);
    }
}

void HolidayClass::applyWeekdayPattern(const QString &pattern, qint16 index, const ValidityRange &range)
{
    const qint64 month = RuleDate::leadingNumber(QStringView(pattern).sliced(5, 2));
    const qint64 count = RuleDate::leadingNumber(QStringView(pattern).sliced(pattern.size() - 4, 1));
    const qsizetype letters = weekdayLetters.indexOf(pattern.right(3).toLower());
    const int weekday = static_cast<int>((letters + 1 + 2) / 3);
    if (month < 1 || month > 12 || count <= 0 || weekday <= 0) {
        reportBadData(pattern);
        return;
    }
    for (int i = 0; i <= 2; ++i) {
        const QDate first(StartDate.year() + i, static_cast<int>(month), 1);
        int seen = 0;
        for (QDate date = first; date.isValid() && date.month() == first.month(); date = date.addDays(1)) {
            if (!range.contains(date) || !inWindow(date))
                continue;
            if (weekdayNumber(date) == weekday && ++seen == count) {
                mark(date, index);
                break;
            }
        }
    }
}

void HolidayClass::markSubstitute(const QDate &date)
{
    if (weekdayNumber(date) == 1)
        mark(date.addDays(1), SubstituteIndex);
}

void HolidayClass::reportBadData(const QString &pattern)
{
    m_messenger.showError(badDataText + pattern);
}

qint64 HolidayClass::offsetOf(const QDate &date) const
{
    return StartDate.daysTo(date);
}

bool HolidayClass::inWindow(const QDate &date) const
{
    if (!date.isValid() || !StartDate.isValid())
        return false;
    const qint64 offset = offsetOf(date);
    return offset >= 0 && offset < WindowDays;
}

bool HolidayClass::isMarked(const QDate &date) const
{
    if (!date.isValid() || !StartDate.isValid())
        return false;
    const qint64 offset = offsetOf(date);
    return offset >= 0 && offset < MarkCount && m_holidayMarks[static_cast<size_t>(offset)] != NoHoliday;
}

void HolidayClass::mark(const QDate &date, qint16 index)
{
    if (!date.isValid() || !StartDate.isValid())
        return;
    const qint64 offset = offsetOf(date);
    if (offset >= 0 && offset < MarkCount)
        m_holidayMarks[static_cast<size_t>(offset)] = index;
}
