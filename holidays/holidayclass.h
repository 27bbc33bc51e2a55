// SPDX-License-Identifier: MIT
#pragma once

#include "core/messenger.h"

#include <QDate>
#include <QString>

#include <array>
#include <memory>

class IniReader;

// The holiday engine: the rules of Holiday.ini turned into a table of 499 days
// from StartDate, built at the first lookup and again when a lookup leaves it.
class HolidayClass
{
public:
    static constexpr int MarkCount = 500;
    static constexpr int WindowDays = 499;
    static constexpr int NameCount = 50;
    static constexpr int RuleLimit = 48;
    static constexpr qint16 SubstituteIndex = 49;
    static constexpr qint16 NoHoliday = 0;

    // Reads "Holiday.ini" of the program's folder (nothing is read before the first lookup).
    HolidayClass(const QString &programFolder, Messenger &messenger);
    // Reads the given rule file instead.
    static HolidayClass forRuleFile(const QString &ruleFilePath, Messenger &messenger);

    QDate StartDate;
    bool HolidayInit = false;

    // True when a rule (or a substitute holiday) marks the date; retHolidayName
    // then holds its name. For unusable text, false and an error text.
    bool IsHoliday(const QString &TargetDateSTR, QString &retHolidayName);

    QString iniPath() const { return m_iniPath; }

    // Builds the table for the window at StartDate from the rule file.
    void buildTable();

    // Read-only views of the table.
    qint16 markAt(int offset) const;
    QString holidayName(int index) const;
    int nextRuleIndex() const { return m_nextRuleIndex; }
    int buildCount() const { return m_buildCount; }
    // How often the rule file was read: once, and again after each change.
    int readCount() const { return m_readCount; }

private:
    struct ValidityRange
    {
        QDate first;
        QDate last;
        bool contains(const QDate &date) const { return date >= first && date <= last; }
    };

    struct RuleFile
    {
        QString path;
    };
    // What tells one state of the rule file from another without reading it.
    struct RuleFileStamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;
        bool operator==(const RuleFileStamp &) const = default;
    };
    static RuleFileStamp stampOf(const QString &path);
    const IniReader &rules();
    HolidayClass(const RuleFile &ruleFile, Messenger &messenger);

    void readSection(const IniReader &ini, const QString &section);
    void applyRule(const QString &pattern, qint16 index, const ValidityRange &range);
    void applyDatePattern(const QString &pattern, qint16 index, const ValidityRange &range);
    void applyMonthlyPattern(const QString &pattern, qint16 index, const ValidityRange &range);
    void applyYearlyPattern(const QString &pattern, qint16 index, const ValidityRange &range);
    void applyBridgePattern(const QString &pattern, qint16 index, const ValidityRange &range);
    void applyWeekdayPattern(const QString &pattern, qint16 index, const ValidityRange &range);
    void markSubstitute(const QDate &date);
    void reportBadData(const QString &pattern);

    qint64 offsetOf(const QDate &date) const;
    bool inWindow(const QDate &date) const;
    bool isMarked(const QDate &date) const;
    void mark(const QDate &date, qint16 index);

    QString m_iniPath;
    Messenger &m_messenger;
    std::array<qint16, MarkCount> m_holidayMarks {};
    std::array<QString, NameCount> m_holidayNames;
    qint16 m_nextRuleIndex = 1;
    int m_buildCount = 0;
    // The file as last read, kept for the run while it stays the same: a
    // lookup far from the window reads it once, not once per window.
    std::shared_ptr<const IniReader> m_rules;
    RuleFileStamp m_rulesStamp;
    int m_readCount = 0;
};
