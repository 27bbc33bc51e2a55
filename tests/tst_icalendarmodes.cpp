// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/datafolder.h"
#include "core/daydatafile.h"
#include "core/singleinstance.h"
#include "ical/icalendarmodes.h"
#include "tests/printcommandhome.h"

#include <QFile>
#include <QTest>

namespace {
const QTimeZone tokyo("Asia/Tokyo");

// Two events in the home's period (October 2026 to September 2027), one
// before it and one that cannot be read.
const QByteArray christmas = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//JA\r\n"
                             "BEGIN:VEVENT\r\nUID:a@test\r\nDTSTART;VALUE=DATE:20261224\r\n"
                             "SUMMARY:クリスマス会\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:b@test\r\nDTSTART:20261225T090000Z\r\n"
                             "DTEND:20261225T100000Z\r\nSUMMARY:大掃除\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:c@test\r\nDTSTART;VALUE=DATE:20251224\r\n"
                             "SUMMARY:去年\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:d@test\r\nSUMMARY:日付なし\r\nEND:VEVENT\r\n"
                             "END:VCALENDAR\r\n";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestIcsModes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportsTheCalendar();
    void exportRefusesBadArgumentsAndReportsAFailedWrite();
    void importsWithTheOptions_data();
    void importsWithTheOptions();
    void importRefusesBadArguments_data();
    void importRefusesBadArguments();
    void importRefusesWhileTheProgramRuns();
    void importOfABadFileChangesNothing();

private:
    int run(int (*command)(const QStringList &, const SettingsStore &, const QString &, QTextStream &, QTextStream &),
        const QStringList &arguments);
    int import(const QStringList &arguments);
    QString dayDataFile() const { return dayDataPath(m_home->dataFolder); }
    DayCell cellOf(const QDate &date) const;

    std::unique_ptr<PrintCommandHome> m_home;
    QString m_icsFile;
    QString m_out;
    QString m_err;
};

void TestIcsModes::init()
{
    m_home = std::make_unique<PrintCommandHome>();
    QVERIFY(m_home->create());
    m_icsFile = m_home->out.filePath(QStringLiteral("family.ics"));
    QFile file(m_icsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(christmas), christmas.size());
    m_out.clear();
    m_err.clear();
}

void TestIcsModes::cleanup()
{
    m_home.reset();
}

int TestIcsModes::run(
    int (*command)(const QStringList &, const SettingsStore &, const QString &, QTextStream &, QTextStream &),
    const QStringList &arguments)
{
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    return command(arguments, *m_home->settings, m_home->programFolder, out, err);
}

int TestIcsModes::import(const QStringList &arguments)
{
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    return runImportIcs(arguments, *m_home->settings, m_home->programFolder, out, err, tokyo);
}

DayCell TestIcsModes::cellOf(const QDate &date) const
{
    CalendarModel model;
    model.fixPeriod(QDate(2026, 10, 1));
    model.setWeekStart(0);
    loadDayData(model, dayDataFile());
    return *model.cellAt(date);
}

void TestIcsModes::exportsTheCalendar()
{
    const QString target = m_home->out.filePath(QStringLiteral("out.ics"));
    QCOMPARE(run(runExportIcs, { target }), 0);
    QCOMPARE(m_err, QString());
    QVERIFY(m_out.contains(target));
    const QString text = QString::fromUtf8(readAll(target));
    QVERIFY(text.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
    QVERIFY(text.contains(QStringLiteral("UID:20261224-day@piko")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:イブ / ケーキ\r\nCATEGORIES:休日\r\n")));
    QVERIFY(text.contains(QStringLiteral("UID:20270101-month@piko")));
    QVERIFY(text.contains(QStringLiteral("SUMMARY:年末の大掃除\r\n")));
}

void TestIcsModes::exportRefusesBadArgumentsAndReportsAFailedWrite()
{
    QCOMPARE(run(runExportIcs, {}), 2);
    QVERIFY(m_err.contains(exportIcsUsage()));
    QCOMPARE(run(runExportIcs, { QStringLiteral("a.ics"), QStringLiteral("b.ics") }), 2);
    m_err.clear();
    const QString target = m_home->out.filePath(QStringLiteral("no/such/folder/out.ics"));
    QCOMPARE(run(runExportIcs, { target }), 1);
    QVERIFY2(m_err.contains(target), qPrintable(m_err));
    QVERIFY(!QFile::exists(target));
}

void TestIcsModes::importsWithTheOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<DayCell>("christmasEve");
    QTest::addColumn<DayCell>("christmas");
    QTest::newRow("defaults: line 2, appended")
        << QStringList {} << DayCell { -1, "イブ", "ケーキ・クリスマス会" } << DayCell { 0, "", "大掃除" };
    QTest::newRow("line 1, replaced, as holidays")
        << QStringList { "--memo-line", "1", "--existing", "replace", "--holiday" }
        << DayCell { -1, "クリスマス会", "ケーキ" } << DayCell { -1, "大掃除", "" };
    QTest::newRow("kept") << QStringList { "--existing", "keep" } << DayCell { -1, "イブ", "ケーキ" }
                          << DayCell { 0, "", "大掃除" };
}

void TestIcsModes::importsWithTheOptions()
{
    QFETCH(QStringList, options);
    QFETCH(DayCell, christmasEve);
    QFETCH(DayCell, christmas);
    QCOMPARE(import(QStringList { m_icsFile } + options), 0);
    QCOMPARE(m_err, QString());
    QCOMPARE(m_out, QStringLiteral("入れた予定 2 件、読み飛ばした予定 1 件、期間外の予定 1 件\n"));
    QCOMPARE(cellOf(QDate(2026, 12, 24)), christmasEve);
    QCOMPARE(cellOf(QDate(2026, 12, 25)), christmas);
}

void TestIcsModes::importRefusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no file") << QStringList {};
    QTest::newRow("line 3") << QStringList { "family.ics", "--memo-line", "3" };
    QTest::newRow("unknown rule") << QStringList { "family.ics", "--existing", "merge" };
    QTest::newRow("option without value") << QStringList { "family.ics", "--existing" };
    QTest::newRow("two files") << QStringList { "a.ics", "b.ics" };
    QTest::newRow("unknown option") << QStringList { "family.ics", "--force" };
}

void TestIcsModes::importRefusesBadArguments()
{
    QFETCH(QStringList, arguments);
    const QByteArray before = readAll(dayDataFile());
    QCOMPARE(import(arguments), 2);
    QVERIFY(m_err.contains(importIcsUsage()));
    QCOMPARE(readAll(dayDataFile()), before);
}

void TestIcsModes::importRefusesWhileTheProgramRuns()
{
    const QByteArray before = readAll(dayDataFile());
    {
        SingleInstance running(SingleInstance::dataFolderLockFilePath(m_home->dataFolder));
        QCOMPARE(running.acquire(), SingleInstance::Result::Acquired);
        QCOMPARE(import({ m_icsFile }), 1);
        QVERIFY(m_err.contains(QStringLiteral("起動しているため")));
        QCOMPARE(readAll(dayDataFile()), before);
    }
    {
        SingleInstance running(SingleInstance::defaultLockFilePath(m_home->settings->fileName()));
        QCOMPARE(running.acquire(), SingleInstance::Result::Acquired);
        QCOMPARE(import({ m_icsFile }), 1);
        QCOMPARE(readAll(dayDataFile()), before);
    }
    // Once the program has ended, the import runs.
    QCOMPARE(import({ m_icsFile }), 0);
    QVERIFY(readAll(dayDataFile()) != before);
}

void TestIcsModes::importOfABadFileChangesNothing()
{
    const QByteArray before = readAll(dayDataFile());
    QFile file(m_icsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(christmas.left(christmas.size() / 2));
    file.close();
    QCOMPARE(import({ m_icsFile }), 1);
    QVERIFY(m_err.contains(QStringLiteral("「family.ics」は途中で切れているか壊れているため読み込めません。")));
    QCOMPARE(m_out, QString());
    QCOMPARE(readAll(dayDataFile()), before);
}

QTEST_GUILESS_MAIN(TestIcsModes)
#include "tst_icalendarmodes.moc"
