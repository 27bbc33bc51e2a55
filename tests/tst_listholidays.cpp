// SPDX-License-Identifier: MIT
#include "core/cp932.h"
#include "holidays/holidayclass.h"
#include "holidays/inireader.h"
#include "holidays/listholidays.h"
#include "tests/notafile.h"
#include "tests/ruletestfile.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace {
struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString fixtureText(const QString &name)
{
    QFile fixture(sourceDir() + "/tests/data/" + name);
    if (!fixture.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(fixture.readAll());
}

RunResult run(const QStringList &arguments, const QString &defaultRulesFile)
{
    RunResult result;
    QByteArray outBytes;
    QByteArray errBytes;
    {
        QTextStream out(&outBytes);
        QTextStream err(&errBytes);
        result.exitCode = runListHolidays(arguments, defaultRulesFile, out, err);
    }
    result.out = QString::fromUtf8(outBytes);
    result.err = QString::fromUtf8(errBytes);
    return result;
}

class CountingMessenger : public Messenger
{
public:
    void beep() override { }
    void showError(const QString &text, const QString &) override { errors << text; }
    void showInformation(const QString &text, const QString &) override { errors << text; }
    bool confirm(const QString &) override { return false; }
    bool confirmAfterError(const QString &) override { return false; }
    void showPlain(const QString &text) override { errors << text; }
    void setBusy(bool) override { }
    void processPendingEvents() override { }
    QStringList errors;
};
} // namespace

class TestListHolidays : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void badArguments_data();
    void badArguments();
    void missingRuleFile_data();
    void missingRuleFile();
    void unreadableRuleFile_data();
    void unreadableRuleFile();
    void ruleFileThatIsNoFile_data() { addNotAFileRows(); }
    void ruleFileThatIsNoFile();
    void earliestAndLatestYears_data();
    void earliestAndLatestYears();
    void linesAndMessagesInOrder();
    void listsHolidaysInOrder();
    void rulesOptionAnywhere();
    void messagesOncePerBuild();
    void outputIsUtf8();

    void fixtureKeepsThePublishedDays();
    void shippedFileGivesNationalHolidays();
    void shippedFileRightInEveryWindow();
    void shippedFileFitsTheLimits();
    void shippedFileIsCp932WithCrLf();
    void shippedFileSavedAsUtf8_data();
    void shippedFileSavedAsUtf8();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_rules;
};

void TestListHolidays::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_rules = writeRuleFile(*m_dir, "[MonthDay]\n元日01=****/1/1\n文化の日01=****/11/3\n");
}

void TestListHolidays::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList {};
    QTest::newRow("one date") << QStringList { "2024-01-01" };
    QTest::newRow("three dates") << QStringList { "2024-01-01", "2024-02-01", "2024-03-01" };
    QTest::newRow("slashes") << QStringList { "2024/01/01", "2024/12/31" };
    QTest::newRow("one-digit month") << QStringList { "2024-1-01", "2024-12-31" };
    QTest::newRow("month 13") << QStringList { "2024-13-01", "2024-12-31" };
    QTest::newRow("29 February of a common year") << QStringList { "2023-02-29", "2024-12-31" };
    QTest::newRow("FROM after TO") << QStringList { "2025-01-01", "2024-12-31" };
    QTest::newRow("--rules without a file") << QStringList { "2024-01-01", "2024-12-31", "--rules" };
    QTest::newRow("--rules twice") << QStringList { "--rules", "a", "2024-01-01", "2024-12-31", "--rules", "b" };
    QTest::newRow("unknown option") << QStringList { "2024-01-01", "2024-12-31", "--verbose" };
    QTest::newRow("FROM before 0100-01-01") << QStringList { "0099-12-31", "2024-12-31" };
    QTest::newRow("both before 0100-01-01") << QStringList { "0001-01-01", "0099-12-31" };
    QTest::newRow("year 0") << QStringList { "0000-01-01", "2024-12-31" };
}

void TestListHolidays::badArguments()
{
    QFETCH(QStringList, arguments);
    const RunResult result = run(arguments, m_rules);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(result.err, listHolidaysUsage() + "\n");
    QVERIFY(result.err.startsWith(QStringLiteral("usage: piko --list-holidays FROM TO [--rules FILE]")));
}

void TestListHolidays::missingRuleFile_data()
{
    QTest::addColumn<bool>("asOption");
    QTest::newRow("--rules FILE") << true;
    QTest::newRow("the program's own file") << false;
}

void TestListHolidays::missingRuleFile()
{
    QFETCH(bool, asOption);
    const QString missing = m_dir->filePath("none.ini");
    QStringList arguments { "2024-01-01", "2024-12-31" };
    if (asOption)
        arguments << "--rules" << missing;
    const RunResult result = run(arguments, asOption ? m_rules : missing);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(result.err, QStringLiteral("piko: rule file not found: ") + missing + "\n");
}

void TestListHolidays::unreadableRuleFile_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder") << true;
    QTest::newRow("no permission to read") << false;
    QTest::newRow("a file whose reading fails") << false;
}

void TestListHolidays::unreadableRuleFile()
{
    QFETCH(bool, folder);
    QString path = m_dir->filePath("rules");
    if (folder) {
        QVERIFY(QDir(m_dir->path()).mkdir("rules"));
    } else if (QByteArray(QTest::currentDataTag()) == "a file whose reading fails") {
        // Its first bytes lie in no mapping of this process: read() fails with EIO.
        path = QStringLiteral("/proc/self/mem");
        QFile probe(path);
        char byte = 0;
        if (!probe.open(QIODevice::ReadOnly) || probe.read(&byte, 1) >= 0)
            QSKIP("no file here that opens and then fails to read");
    } else {
        path = writeRuleFile(*m_dir, "[MonthDay]\n元日01=****/1/1\n", "rules");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root)");
    }
    const RunResult result = run({ "2024-01-01", "2024-12-31", "--rules", path }, m_rules);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.startsWith(QStringLiteral("piko: cannot read rule file: ") + path), qPrintable(result.err));
    QCOMPARE(result.err.count(u'\n'), 1);
}

// Refused at once, not waited on (a FIFO) or read for good (/dev/zero, a huge file).
void TestListHolidays::ruleFileThatIsNoFile()
{
    QFETCH(NotAFile, notAFile);
    const QString path = m_dir->filePath("rules");
    QVERIFY(putNotAFile(path, notAFile));
    const RunResult result = run({ "2024-01-01", "2024-12-31", "--rules", path }, m_rules);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.startsWith(QStringLiteral("piko: cannot read rule file: ") + path), qPrintable(result.err));
    QCOMPARE(result.err.count(u'\n'), 1);
    QVERIFY(notAFileIsUntouched(path, notAFile));
}

void TestListHolidays::earliestAndLatestYears_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("out");
    QTest::newRow("year 100") << "0100-01-01"
                              << "0100-12-31"
                              << "0100-01-01\t元日\n0100-11-03\t文化の日\n";
    QTest::newRow("year 9999") << "9999-01-01"
                               << "9999-12-31"
                               << "9999-01-01\t元日\n9999-11-03\t文化の日\n";
}

void TestListHolidays::earliestAndLatestYears()
{
    // The window reaches into years the rules cannot hold; a yearly rule is no bad rule for that.
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, out);
    const RunResult result = run({ from, to }, m_rules);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, out);
}

void TestListHolidays::linesAndMessagesInOrder()
{
    // Both streams on one device, as with 2>&1: each build's messages come before the lines
    // of the days that build answers, as they arise. See messagesOncePerBuild for the windows.
    const QString rules = writeRuleFile(*m_dir, "[MonthDay]\n悪01=****/2/29\n元日01=****/1/1, e2100/1/1\n", "bad.ini");
    QBuffer both;
    QVERIFY(both.open(QIODevice::WriteOnly));
    {
        QTextStream out(&both);
        QTextStream err(&both);
        QCOMPARE(runListHolidays({ "2000-01-01", "2001-12-31", "--rules", rules }, m_rules, out, err), 0);
    }
    const QString messages = QStringLiteral("HolidayINI BAD Data:****/2/29\n日付の誤り HolidayINI:元日01\n");
    QCOMPARE(
        QString::fromUtf8(both.data()), messages + QStringLiteral("2000-01-01\t元日\n2001-01-01\t元日\n") + messages);
}

void TestListHolidays::listsHolidaysInOrder()
{
    // 2023-01-01 is a Sunday: the substitute follows it.
    const RunResult result = run({ "2022-11-03", "2024-01-01" }, m_rules);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out,
        QStringLiteral("2022-11-03\t文化の日\n"
                       "2023-01-01\t元日\n"
                       "2023-01-02\t振替休日\n"
                       "2023-11-03\t文化の日\n"
                       "2024-01-01\t元日\n"));
    const RunResult oneDay = run({ "2023-11-03", "2023-11-03" }, m_rules);
    QCOMPARE(oneDay.out, QStringLiteral("2023-11-03\t文化の日\n"));
    const RunResult none = run({ "2023-11-04", "2023-12-31" }, m_rules);
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(none.out, QString());
}

void TestListHolidays::rulesOptionAnywhere()
{
    QTemporaryDir other;
    const QString otherRules = writeRuleFile(other, "[Day]\n別01=2024/6/6\n");
    const RunResult result = run({ "--rules", otherRules, "2024-01-01", "2024-12-31" }, m_rules);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("2024-06-06\t別\n"));
}

void TestListHolidays::messagesOncePerBuild()
{
    // From 2000-01-01 the window runs to 2001-04-13 (from 1999-12-01); the next starts at
    // 2001-03-01 and reaches past the end: two builds, two of each message. The first window
    // starts in 1999, a common year, so 29 February 2000 is never reached.
    const QString rules = writeRuleFile(*m_dir, "[MonthDay]\n悪01=****/2/29\n元日01=****/1/1, e2100/1/1\n", "bad.ini");
    const RunResult result = run({ "2000-01-01", "2001-12-31", "--rules", rules }, m_rules);
    QCOMPARE(result.exitCode, 0);
    const QString messages = QStringLiteral("HolidayINI BAD Data:****/2/29\n日付の誤り HolidayINI:元日01\n");
    QCOMPARE(result.err, messages + messages);
    QCOMPARE(result.out, QStringLiteral("2000-01-01\t元日\n2001-01-01\t元日\n"));
}

void TestListHolidays::outputIsUtf8()
{
    QByteArray outBytes;
    QByteArray errBytes;
    {
        QTextStream out(&outBytes);
        QTextStream err(&errBytes);
        out.setEncoding(QStringConverter::Latin1);
        QCOMPARE(runListHolidays({ "2024-01-01", "2024-01-01" }, m_rules, out, err), 0);
    }
    QCOMPARE(outBytes, QByteArray("2024-01-01\t\xE5\x85\x83\xE6\x97\xA5\n"));
}

void TestListHolidays::fixtureKeepsThePublishedDays()
{
    // The computed list (the law's rules and the equinox formula) agrees with the published days.
    const QString published = fixtureText("national_holidays_2024_2031.txt");
    const QString computed = fixtureText("national_holidays_2024_2046.txt");
    QVERIFY(published.count(u'\n') > 100);
    QVERIFY(computed.startsWith(published));
    QVERIFY(computed.sliced(published.size()).startsWith(QStringLiteral("2032-01-01\t元日\n")));
    QVERIFY(computed.endsWith(QStringLiteral("2046-11-23\t勤労感謝の日\n")));
}

void TestListHolidays::shippedFileGivesNationalHolidays()
{
    const QString expected = fixtureText("national_holidays_2024_2046.txt");
    QVERIFY(expected.count(u'\n') > 400);

    const RunResult result = run({ "2024-01-01", "2046-12-31" }, shippedRuleFile());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    const QStringList actualLines = result.out.split(u'\n');
    const QStringList expectedLines = expected.split(u'\n');
    for (qsizetype i = 0; i < qMin(actualLines.size(), expectedLines.size()); ++i)
        QCOMPARE(actualLines[i], expectedLines[i]);
    QCOMPARE(actualLines.size(), expectedLines.size());
}

void TestListHolidays::shippedFileRightInEveryWindow()
{
    // Every window a calendar can start (from the month before its first day), also those
    // that cross a run of years in the file: every day of it inside 2024-2046 as the list says.
    QMap<QDate, QString> expected;
    for (const QString &line : fixtureText("national_holidays_2024_2046.txt").split(u'\n', Qt::SkipEmptyParts))
        expected.insert(QDate::fromString(line.section(u'\t', 0, 0), u"yyyy-MM-dd"), line.section(u'\t', 1));
    CountingMessenger messenger;
    HolidayClass engine = HolidayClass::forRuleFile(shippedRuleFile(), messenger);
    for (QDate start(2023, 12, 1); start <= QDate(2046, 12, 1); start = start.addMonths(1)) {
        engine.StartDate = start;
        engine.buildTable();
        for (int offset = 0; offset < HolidayClass::WindowDays; ++offset) {
            const QDate date = start.addDays(offset);
            if (date.year() < 2024 || date.year() > 2046)
                continue;
            const qint16 mark = engine.markAt(offset);
            const QString name = mark == HolidayClass::NoHoliday ? QString() : engine.holidayName(mark);
            QVERIFY2(name == expected.value(date),
                qPrintable(
                    QStringLiteral("window from %1, %2: \"%3\", expected \"%4\"")
                        .arg(start.toString(Qt::ISODate), date.toString(Qt::ISODate), name, expected.value(date))));
        }
    }
    QVERIFY(messenger.errors.isEmpty());
}

void TestListHolidays::shippedFileFitsTheLimits()
{
    // Every key of the file must be read: none cut off by the key-list buffer or the rule limit.
    QFile file(shippedRuleFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    int keyLines = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(';') && !trimmed.startsWith('[') && trimmed.contains('='))
            ++keyLines;
    }
    CountingMessenger messenger;
    HolidayClass engine = HolidayClass::forRuleFile(shippedRuleFile(), messenger);
    QString name;
    engine.IsHoliday("2026/05/06", name);
    QCOMPARE(name, QStringLiteral("振替休日"));
    QCOMPARE(engine.nextRuleIndex() - 1, keyLines);
    QVERIFY(keyLines <= HolidayClass::RuleLimit);
    QVERIFY(messenger.errors.isEmpty());

    const IniReader reader = IniReader::fromFile(shippedRuleFile());
    qsizetype dayBytes = 0;
    for (const char *section : { "Monthly", "MonthDay", "Day", "MonthWeek", "Special" }) {
        qsizetype used = 0;
        for (const QString &key : reader.keyNames(section))
            used += toCp932(key).size() + 1;
        QVERIFY2(used <= IniReader::TextLimit, section);
        if (qstrcmp(section, "Day") == 0)
            dayBytes = used;
    }

    // The header tells the reader how much room is left: it must say what is true.
    const QString text = Cp932::decode(bytes);
    const QRegularExpressionMatch said
        = QRegularExpression(QStringLiteral("規則を(\\d+)件使い、\\[Day\\] のキー名は(\\d+)バイト")).match(text);
    QVERIFY(said.hasMatch());
    QCOMPARE(said.captured(1).toInt(), keyLines);
    QCOMPARE(said.captured(2).toInt(), dayBytes);
}

void TestListHolidays::shippedFileIsCp932WithCrLf()
{
    QFile file(shippedRuleFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith(';'));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
    const QString text = Cp932::decode(bytes);
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    QVERIFY(!text.contains(QChar(0x1A)));
    QVERIFY(text.contains(QStringLiteral("勤労感謝の日01=****/11/23")));
    QCOMPARE(toCp932(text), bytes);
}

void TestListHolidays::shippedFileSavedAsUtf8_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("with a byte-order mark") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("without") << QByteArray();
}

void TestListHolidays::shippedFileSavedAsUtf8()
{
    // What an editor makes of the file must give the same holidays, none lost to the mark
    // or to the longer UTF-8 form of the names.
    QFETCH(QByteArray, mark);
    QFile file(shippedRuleFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = Cp932::decode(file.readAll());
    const QString utf8Rules = writeRuleBytes(*m_dir, mark + text.toUtf8(), "utf8.ini");
    const RunResult expected = run({ "2024-01-01", "2046-12-31" }, shippedRuleFile());
    const RunResult result = run({ "2024-01-01", "2046-12-31" }, utf8Rules);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QVERIFY(expected.out.count(u'\n') > 100);
    QCOMPARE(result.out, expected.out);
}

QTEST_GUILESS_MAIN(TestListHolidays)
#include "tst_listholidays.moc"
