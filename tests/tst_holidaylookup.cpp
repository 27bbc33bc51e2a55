// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/settingsgroups.h"
#include "holidays/holidayclass.h"
#include "holidays/holidaylookup.h"
#include "tests/fakemessenger.h"
#include "tests/ruletestfile.h"

#include <QLocale>
#include <QTest>

namespace {
constexpr qint32 holidayColour = 1;
constexpr qint32 sundayColour = 2;
constexpr qint32 saturdayColour = 3;
constexpr qint32 weekdayColour = 4;
} // namespace

class TestHolidayLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void shortDateForm_data();
    void shortDateForm();
    void holidayOfNames();
    void holidayOfInvalidDate();
    void dayColour_data();
    void dayColour();
    void dayColourOutsideTheTable();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMessenger m_messenger;
};

void TestHolidayLookup::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestHolidayLookup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // 2000-01-05 is a Wednesday, 2000-01-08 a Saturday, 2000-01-09 a Sunday.
    writeRuleFile(*m_dir, "[MonthDay]\n水祝01=****/1/5\n土祝01=****/1/8\n日祝01=****/1/9\n");
    m_messenger = FakeMessenger();
}

void TestHolidayLookup::shortDateForm_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QDate(1999, 1, 5) << "1999/01/05";
    QTest::newRow("two-digit month and day") << QDate(2024, 11, 23) << "2024/11/23";
    QTest::newRow("three-digit year") << QDate(999, 1, 5) << "0999/01/05";
}

void TestHolidayLookup::shortDateForm()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(shortDateText(date), text);
    QVERIFY(text.size() > 7);
    // Whatever the locale, the engine reads it back.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    holidayOf(engine, date, &name);
    QVERIFY(!name.startsWith(QStringLiteral("Err:")));
    QCOMPARE(engine.StartDate, QDate(date.addMonths(-1).year(), date.addMonths(-1).month(), 1));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestHolidayLookup::holidayOfNames()
{
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(holidayOf(engine, QDate(2000, 1, 5), &name));
    QCOMPARE(name, QStringLiteral("水祝"));
    QVERIFY(holidayOf(engine, QDate(2000, 1, 10), &name));
    QCOMPARE(name, QStringLiteral("振替休日"));
    // A Sunday that no rule marks is no holiday here.
    QVERIFY(!holidayOf(engine, QDate(2000, 1, 16), &name));
    QCOMPARE(name, QString());
    QVERIFY(holidayOf(engine, QDate(2000, 1, 8)));
}

void TestHolidayLookup::holidayOfInvalidDate()
{
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(!holidayOf(engine, QDate(), &name));
    QCOMPARE(name, QStringLiteral("Err:Check TargetDateSTR's length"));
    QCOMPARE(engine.buildCount(), 0);
}

void TestHolidayLookup::dayColour_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("marking");
    QTest::addColumn<qint32>("expected");

    const QDate plainWednesday(2000, 1, 12);
    const QDate ruleWednesday(2000, 1, 5);
    const QDate ruleSaturday(2000, 1, 8);
    const QDate plainSaturday(2000, 1, 15);
    const QDate plainSunday(2000, 1, 16);
    const QDate substituteMonday(2000, 1, 10);

    QTest::newRow("flagged Wednesday, marking on") << plainWednesday << -1 << true << holidayColour;
    QTest::newRow("flagged Wednesday, marking off") << plainWednesday << -1 << false << weekdayColour;
    QTest::newRow("flag of another value counts") << plainWednesday << 5 << true << holidayColour;
    QTest::newRow("plain Wednesday") << plainWednesday << 0 << true << weekdayColour;
    QTest::newRow("rule holiday, flag cleared, marking on") << ruleWednesday << 0 << true << sundayColour;
    QTest::newRow("rule holiday, flagged, marking on") << ruleWednesday << -1 << true << holidayColour;
    QTest::newRow("rule holiday, flagged, marking off") << ruleWednesday << -1 << false << sundayColour;
    QTest::newRow("rule Saturday") << ruleSaturday << 0 << true << sundayColour;
    QTest::newRow("plain Saturday") << plainSaturday << 0 << false << saturdayColour;
    QTest::newRow("flagged Saturday, marking on") << plainSaturday << -1 << true << holidayColour;
    QTest::newRow("plain Sunday") << plainSunday << 0 << true << sundayColour;
    QTest::newRow("Sunday flagged working day, marking on") << plainSunday << 0 << true << sundayColour;
    QTest::newRow("substitute holiday") << substituteMonday << 0 << false << sundayColour;
}

void TestHolidayLookup::dayColour()
{
    QFETCH(QDate, date);
    QFETCH(int, flag);
    QFETCH(bool, marking);
    QFETCH(qint32, expected);

    CalendarModel model;
    model.setWeekStart(1);
    model.fixPeriod(QDate(2000, 1, 1));
    const DayColours colours { marking, holidayColour, sundayColour, saturdayColour, weekdayColour };
    DayCell *cell = model.cellAt(date);
    QVERIFY(cell != nullptr);
    cell->flag = static_cast<qint16>(flag);

    HolidayClass engine(m_dir->path(), m_messenger);
    QCOMPARE(dayColor(date, model, colours, engine), expected);
}

void TestHolidayLookup::dayColourOutsideTheTable()
{
    CalendarModel model;
    model.fixPeriod(QDate(2000, 1, 1));
    const DayColours colours { true, holidayColour, sundayColour, saturdayColour, weekdayColour };
    HolidayClass engine(m_dir->path(), m_messenger);
    QCOMPARE(
        dayColor(model.firstCellDate().addDays(-3), model, colours, engine), weekdayColour); // 1999-12-23, Thursday
    QCOMPARE(dayColor(model.firstCellDate().addDays(CalendarModel::DayCount + 5), model, colours, engine),
        saturdayColour); // 2001-02-03
}

QTEST_GUILESS_MAIN(TestHolidayLookup)
#include "tst_holidaylookup.moc"
