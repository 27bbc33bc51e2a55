// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "holidays/holidayclass.h"
#include "tests/fakemessenger.h"
#include "tests/notafile.h"
#include "tests/ruletestfile.h"
#include "tests/sanitizers.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <malloc.h>

namespace {
const QString badData = QStringLiteral("HolidayINI BAD Data:");
const QString badModifier = QStringLiteral("日付の誤り HolidayINI:");

QString isoDate(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

// Every date of the window that the table marks, with the index of its mark.
QStringList markedDates(const HolidayClass &engine)
{
    QStringList dates;
    for (int offset = 0; offset < HolidayClass::WindowDays; ++offset) {
        const qint16 mark = engine.markAt(offset);
        if (mark != HolidayClass::NoHoliday)
            dates << isoDate(engine.StartDate.addDays(offset)) + (mark == HolidayClass::SubstituteIndex ? "*" : "");
    }
    return dates;
}

QString lookupText(const QDate &date)
{
    return date.toString(u"yyyy/MM/dd");
}
} // namespace

class TestHolidayClass : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void iniPath_data();
    void iniPath();
    void createdUnbuilt();

    void patternForms_data();
    void patternForms();
    void everyFormInEverySection_data();
    void everyFormInEverySection();

    void laterRuleReplacesMark();
    void substituteOverwritesNextHoliday();
    void laterRuleReplacesSubstitute();
    void substituteOnLastWindowDay();
    void substituteOutsideValidityRange();
    void bridgeBetweenHolidayAndSunday();
    void bridgeSeesSubstitute();
    void bridgeNeedsBothNeighboursInWindow();

    void ruleLimitWithTwoSectionsOfThirty();
    void cutKeyListGivesEmptyPattern();
    void cutNameNeverTakesByte255();
    void keyShorterThanTwoCharacters();
    void namesFromKeys();

    void windowFirstLookup();
    void windowEdges();
    void windowJanuary();
    void windowBeforeStart();
    void isHolidayErrorTexts_data();
    void isHolidayErrorTexts();
    void answerFromTable();

    void messagesOncePerBadRulePerBuild();
    void missingFileGivesNoRules();
    void fileReadAgainAtEveryBuild();
    void fileReadOncePerState_data();
    void fileReadOncePerState();
    void fileThatIsNoRuleFile_data() { addNotAFileRows(); }
    void fileThatIsNoRuleFile();
    void hugeFileBuildsInBoundedMemory_data();
    void hugeFileBuildsInBoundedMemory();

private:
    QString rules(const QString &text) { return writeRuleFile(*m_dir, text); }

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMessenger m_messenger;
};

void TestHolidayClass::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messenger = FakeMessenger();
}

void TestHolidayClass::iniPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("without separator") << "/opt/piko"
                                       << "/opt/piko/Holiday.ini";
    QTest::newRow("with separator") << "/opt/piko/"
                                    << "/opt/piko/Holiday.ini";
}

void TestHolidayClass::iniPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    HolidayClass engine(folder, m_messenger);
    QCOMPARE(engine.iniPath(), expected);
    QCOMPARE(HolidayClass::forRuleFile("/tmp/x.ini", m_messenger).iniPath(), QStringLiteral("/tmp/x.ini"));
}

void TestHolidayClass::createdUnbuilt()
{
    rules("[Day]\nA01=nonsense\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QVERIFY(!engine.HolidayInit);
    QVERIFY(engine.StartDate.isNull());
    QCOMPARE(engine.buildCount(), 0);
    QVERIFY(m_messenger.errors.isEmpty());
    QCOMPARE(engine.holidayName(HolidayClass::SubstituteIndex), QStringLiteral("振替休日"));
}

void TestHolidayClass::patternForms_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDate>("lookup");
    QTest::addColumn<QStringList>("marked"); // "*" after a substitute holiday
    QTest::addColumn<QStringList>("errors");

    // A lookup in February 2000 places the window on 2000-01-01 .. 2001-05-13.
    const QDate feb2000(2000, 2, 15);
    const QString key = QStringLiteral("祝日01");

    QTest::newRow("date") << "2000/3/20" << feb2000 << QStringList { "2000-03-20" } << QStringList {};
    QTest::newRow("date, two-digit month and day, Sunday")
        << "2000/03/05" << feb2000 << QStringList { "2000-03-05", "2000-03-06*" } << QStringList {};
    QTest::newRow("date outside the window") << "2002/1/1" << feb2000 << QStringList {} << QStringList {};
    QTest::newRow("date before its validity range")
        << "2000/3/20,s2000/4/1" << feb2000 << QStringList {} << QStringList {};
    QTest::newRow("date that does not exist")
        << "2000/2/30" << feb2000 << QStringList {} << QStringList { badData + "2000/2/30" };
    QTest::newRow("date with a year of two digits")
        << "00/3/20" << feb2000 << QStringList {} << QStringList { badData + "00/3/20" };
    QTest::newRow("empty value") << "" << feb2000 << QStringList {} << QStringList { badData };

    QTest::newRow("monthly: sixteen months, not the seventeenth")
        << "****/*/10" << feb2000
        << QStringList { "2000-01-10", "2000-02-10", "2000-03-10", "2000-04-10", "2000-05-10", "2000-06-10",
               "2000-07-10", "2000-08-10", "2000-09-10", "2000-10-10", "2000-11-10", "2000-12-10", "2001-01-10",
               "2001-02-10", "2001-03-10", "2001-04-10" }
        << QStringList {};
    QTest::newRow("monthly day 31 rolls over")
        << "****/*/31" << feb2000
        << QStringList { "2000-01-31", "2000-03-02", "2000-03-31", "2000-05-01", "2000-05-31", "2000-07-01",
               "2000-07-31", "2000-08-31", "2000-10-01", "2000-10-31", "2000-12-01", "2000-12-31", "2001-01-31",
               "2001-03-03", "2001-03-31", "2001-05-01" }
        << QStringList {};
    QTest::newRow("monthly on a Sunday: no substitute")
        << "****/*/2,s2000/1/1,e2000/1/31" << feb2000 << QStringList { "2000-01-02" } << QStringList {};
    QTest::newRow("monthly day beyond 16 bits")
        << "****/*/99999" << feb2000 << QStringList {} << QStringList { badData + "****/*/99999" };

    QTest::newRow("yearly") << "****/7/20" << feb2000 << QStringList { "2000-07-20" } << QStringList {};
    QTest::newRow("yearly, two years in the window")
        << "****/1/15" << feb2000 << QStringList { "2000-01-15", "2001-01-15" } << QStringList {};
    QTest::newRow("yearly on a Sunday: substitute")
        << "****/1/2" << feb2000 << QStringList { "2000-01-02", "2000-01-03*", "2001-01-02" } << QStringList {};
    QTest::newRow("yearly with a first day after the window's start")
        << "****/7/20,s1996/1/1" << QDate(1995, 6, 15) << QStringList { "1996-07-20" } << QStringList {};
    QTest::newRow("yearly with a last day inside the window")
        << "****/1/15,e2000/12/31" << feb2000 << QStringList { "2000-01-15" } << QStringList {};
    QTest::newRow("yearly 29 February, leap year first")
        << "****/2/29" << feb2000 << QStringList { "2000-02-29" } << QStringList { badData + "****/2/29" };
    QTest::newRow("yearly 29 February, common year first")
        << "****/2/29" << QDate(1999, 2, 15) << QStringList {} << QStringList { badData + "****/2/29" };
    QTest::newRow("yearly that does not exist")
        << "****/4/31" << feb2000 << QStringList {} << QStringList { badData + "****/4/31" };
    QTest::newRow("star pattern of no form is ignored") << "**/1/1" << feb2000 << QStringList {} << QStringList {};

    QTest::newRow("weekday") << "****/1/2mon" << feb2000 << QStringList { "2000-01-10", "2001-01-08" }
                             << QStringList {};
    QTest::newRow("weekday in capitals") << "****/1/2MON" << feb2000 << QStringList { "2000-01-10", "2001-01-08" }
                                         << QStringList {};
    QTest::newRow("weekday, two-digit month")
        << "****/10/2mon" << feb2000 << QStringList { "2000-10-09" } << QStringList {};
    QTest::newRow("weekday counted from the first day of the range")
        << "****/3/2mon,s2000/3/8" << feb2000 << QStringList { "2000-03-20", "2001-03-12" } << QStringList {};
    QTest::newRow("weekday: fifth only where there is one")
        << "****/2/5tue" << feb2000 << QStringList { "2000-02-29" } << QStringList {};
    QTest::newRow("weekday on a Sunday: no substitute")
        << "****/1/1sun" << feb2000 << QStringList { "2000-01-02", "2001-01-07" } << QStringList {};
    QTest::newRow("weekday month 13") << "****/13/1mon" << feb2000 << QStringList {}
                                      << QStringList { badData + "****/13/1mon" };
    QTest::newRow("weekday month 0") << "****/0/01mon" << feb2000 << QStringList {}
                                     << QStringList { badData + "****/0/01mon" };
    QTest::newRow("weekday count 0") << "****/1/0mon" << feb2000 << QStringList {}
                                     << QStringList { badData + "****/1/0mon" };
    QTest::newRow("weekday name unknown")
        << "****/1/2xyz" << feb2000 << QStringList {} << QStringList { badData + "****/1/2xyz" };

    QTest::newRow("bridge with neither neighbour a holiday")
        << "****/5/4Special" << feb2000 << QStringList {} << QStringList {};
    QTest::newRow("bridge month 0") << "****/0/4Special" << feb2000 << QStringList {}
                                    << QStringList { badData + "****/0/4Special" };
    QTest::newRow("bridge day 0") << "****/5/0Special" << feb2000 << QStringList {}
                                  << QStringList { badData + "****/5/0Special" };
    QTest::newRow("bridge without a slash")
        << "****Special12" << feb2000 << QStringList {} << QStringList { badData + "****Special12" };

    QTest::newRow("modifier with a blank after the comma")
        << "****/1/15, e2000/12/31" << feb2000 << QStringList { "2000-01-15", "2001-01-15" }
        << QStringList { badModifier + key };
    QTest::newRow("modifier with a date that does not exist")
        << "****/1/15,e2000/2/30" << feb2000 << QStringList { "2000-01-15", "2001-01-15" }
        << QStringList { badModifier + key };
    QTest::newRow("modifier of another letter")
        << "****/1/15,x2000/1/1" << feb2000 << QStringList { "2000-01-15", "2001-01-15" }
        << QStringList { badModifier + key };
    QTest::newRow("modifier in capitals")
        << "****/1/15,E2000/12/31" << feb2000 << QStringList { "2000-01-15", "2001-01-15" }
        << QStringList { badModifier + key };
    QTest::newRow("empty modifier") << "****/1/15," << feb2000 << QStringList { "2000-01-15", "2001-01-15" }
                                    << QStringList { badModifier + key };
    QTest::newRow("later modifier replaces an earlier one")
        << "****/1/15,e2000/1/1,e2001/12/31" << feb2000 << QStringList { "2000-01-15", "2001-01-15" } << QStringList {};
    QTest::newRow("both modifiers") << "****/1/15,s2000/1/16,e2001/1/15" << feb2000 << QStringList { "2001-01-15" }
                                    << QStringList {};
    QTest::newRow("good and bad modifier")
        << "****/1/15,s2000/1/16,e2001" << feb2000 << QStringList { "2001-01-15" } << QStringList { badModifier + key };
    QTest::newRow("bad pattern and bad modifier")
        << "2000/2/30,q" << feb2000 << QStringList {} << QStringList { badModifier + key, badData + "2000/2/30" };
}

void TestHolidayClass::patternForms()
{
    QFETCH(QString, value);
    QFETCH(QDate, lookup);
    QFETCH(QStringList, marked);
    QFETCH(QStringList, errors);

    rules("[MonthDay]\n祝日01=" + value + "\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    engine.IsHoliday(lookupText(lookup), name);
    QVERIFY(engine.HolidayInit);
    QCOMPARE(markedDates(engine), marked);
    QCOMPARE(m_messenger.errors, errors);
    QCOMPARE(m_messenger.beeps, errors.size());
    for (const QString &caption : std::as_const(m_messenger.captions))
        QVERIFY(caption.isEmpty()); // the program's name
    QCOMPARE(engine.nextRuleIndex(), 2);
}

void TestHolidayClass::everyFormInEverySection_data()
{
    QTest::addColumn<QString>("section");
    for (const char *section : { "Monthly", "MonthDay", "Day", "MonthWeek", "Special", "monthweek" })
        QTest::newRow(section) << QString::fromLatin1(section);
}

void TestHolidayClass::everyFormInEverySection()
{
    QFETCH(QString, section);
    // 2000-03-20 lies between Sunday the 19th and the date rule's 21st.
    rules("[" + section + "]\nA01=2000/3/21\nB01=****/*/25\nC01=****/7/20\nD01=****/1/2mon\nE01=****/3/20Special\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2000/03/20", name));
    QCOMPARE(name, QStringLiteral("E"));
    QVERIFY(engine.IsHoliday("2000/03/21", name));
    QCOMPARE(name, QStringLiteral("A"));
    QVERIFY(engine.IsHoliday("2000/04/25", name));
    QCOMPARE(name, QStringLiteral("B"));
    QVERIFY(engine.IsHoliday("2000/07/20", name));
    QCOMPARE(name, QStringLiteral("C"));
    QVERIFY(engine.IsHoliday("2001/01/08", name));
    QCOMPARE(name, QStringLiteral("D"));
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestHolidayClass::laterRuleReplacesMark()
{
    rules("[Special]\n後01=****/5/5\n[MonthDay]\n前01=****/5/5\n[Unknown]\n他01=****/5/5\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2000/05/05", name));
    QCOMPARE(name, QStringLiteral("後"));
    QCOMPARE(engine.nextRuleIndex(), 3);
}

void TestHolidayClass::substituteOverwritesNextHoliday()
{
    // 2026-05-03 is a Sunday: its substitute lands on the already marked 4 May.
    rules("[MonthDay]\nみどりの日01=****/5/4\n憲法記念日01=****/5/3\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2026/05/04", name));
    QCOMPARE(name, QStringLiteral("振替休日"));
    QVERIFY(!engine.IsHoliday("2026/05/05", name));
    QCOMPARE(name, QString());
}

void TestHolidayClass::laterRuleReplacesSubstitute()
{
    rules("[MonthDay]\n憲法記念日01=****/5/3\nみどりの日01=****/5/4\nこどもの日01=****/5/5\n[Special]\n橋01=****/5/"
          "4Special\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2026/05/04", name));
    QCOMPARE(name, QStringLiteral("橋"));

    rules("[MonthDay]\n憲法記念日01=****/5/3\nみどりの日01=****/5/4\n");
    HolidayClass plain(m_dir->path(), m_messenger);
    QVERIFY(plain.IsHoliday("2026/05/04", name));
    QCOMPARE(name, QStringLiteral("みどりの日"));
}

void TestHolidayClass::substituteOnLastWindowDay()
{
    // Window 2000-01-01 .. 2001-05-13; 2001-05-13 is a Sunday at offset 498.
    rules("[Day]\n端01=2001/5/13\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(!engine.IsHoliday("2000/02/15", name));
    QCOMPARE(engine.StartDate, QDate(2000, 1, 1));
    QCOMPARE(engine.markAt(498), qint16(1));
    QCOMPARE(engine.markAt(499), HolidayClass::SubstituteIndex);
    QVERIFY(engine.IsHoliday("2001/05/13", name));
    QCOMPARE(engine.buildCount(), 1);
    // The day after lies outside the window: lookups never read cell 499, the window moves.
    QVERIFY(engine.IsHoliday("2001/05/14", name));
    QCOMPARE(name, QStringLiteral("振替休日"));
    QCOMPARE(engine.buildCount(), 2);
    QCOMPARE(engine.StartDate, QDate(2001, 4, 1));
}

void TestHolidayClass::substituteOutsideValidityRange()
{
    rules("[MonthDay]\n祝01=****/1/2,e2000/1/2\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2000/01/03", name));
    QCOMPARE(name, QStringLiteral("振替休日"));
}

void TestHolidayClass::bridgeBetweenHolidayAndSunday()
{
    // 2029: 5 May is a Saturday, so 4 May lies between a holiday and a Saturday.
    // 2030: 5 May is a Sunday, so 4 May (a Saturday) lies between a holiday and a Sunday.
    rules("[MonthDay]\n憲法記念日01=****/5/3\n[Special]\n国民の休日01=****/5/4Special\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(!engine.IsHoliday("2029/05/04", name));
    QVERIFY(engine.IsHoliday("2030/05/04", name));
    QCOMPARE(name, QStringLiteral("国民の休日"));
    QCOMPARE(engine.buildCount(), 1);
}

void TestHolidayClass::bridgeSeesSubstitute()
{
    // 2000-01-02 is a Sunday: 3 January becomes the substitute, and 4 January lies
    // between it and the holiday on the 5th.
    rules("[MonthDay]\n正月01=****/1/2\n休01=****/1/5\n[Special]\n橋01=****/1/4Special\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2000/01/04", name));
    QCOMPARE(name, QStringLiteral("橋"));
    // 2001: 2 January is a Tuesday, 3 January no holiday.
    QVERIFY(!engine.IsHoliday("2001/01/04", name));
}

void TestHolidayClass::bridgeNeedsBothNeighboursInWindow()
{
    rules("[MonthDay]\n前01=****/12/31\n後01=****/1/2\n[Special]\n橋01=****/1/1Special\n");
    QString name;
    // A window from 2000-01-01: 1 January 2000 at offset 0 is passed over, 2001 is marked.
    HolidayClass engine(m_dir->path(), m_messenger);
    QVERIFY(!engine.IsHoliday("2000/02/15", name));
    QCOMPARE(engine.StartDate, QDate(2000, 1, 1));
    QCOMPARE(engine.markAt(0), qint16(0));
    QCOMPARE(engine.markAt(366), qint16(3)); // 2001-01-01
    // A window from 1999-12-01 gives 1 January 2000 both neighbours.
    HolidayClass earlier(m_dir->path(), m_messenger);
    QVERIFY(earlier.IsHoliday("2000/01/01", name));
    QCOMPARE(earlier.StartDate, QDate(1999, 12, 1));
    QCOMPARE(name, QStringLiteral("橋"));
}

void TestHolidayClass::ruleLimitWithTwoSectionsOfThirty()
{
    QString text = "[MonthDay]\n";
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Y%1_01=****/1/%2\n").arg(i).arg(i + 1);
    text += "[Day]\n";
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("D%1_01=2000/3/%2\n").arg(i).arg(i + 1);
    text += "[Special]\nS01=2000/4/1\nS02=bad\n";
    rules(text);

    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    engine.IsHoliday("2000/02/15", name);
    QCOMPARE(engine.nextRuleIndex(), 49);
    QVERIFY(m_messenger.errors.isEmpty());
    QCOMPARE(engine.holidayName(30), QStringLiteral("Y29_"));
    QCOMPARE(engine.holidayName(31), QStringLiteral("D0_"));
    QCOMPARE(engine.holidayName(48), QStringLiteral("D17_"));
    QVERIFY(engine.IsHoliday("2000/03/18", name));
    QCOMPARE(name, QStringLiteral("D17_"));
    for (int day = 19; day <= 30; ++day)
        QVERIFY2(!engine.IsHoliday(QStringLiteral("2000/03/%1").arg(day), name), qPrintable(name));
    QVERIFY(!engine.IsHoliday("2000/04/01", name));
}

void TestHolidayClass::cutKeyListGivesEmptyPattern()
{
    // Eight keys of 30 bytes (31 with the terminator) leave 6 bytes: the ninth key and its
    // terminator take them, so it is seen as "K8xxx".
    QString text = "[MonthDay]\n";
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("K%1").arg(i) + QString(26, u'x') + "01=****/6/" + QString::number(i + 1) + "\n";
    rules(text);
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    engine.IsHoliday("2000/02/15", name);
    QCOMPARE(m_messenger.errors, QStringList { badData });
    QCOMPARE(engine.nextRuleIndex(), 10);
    QCOMPARE(engine.holidayName(9), QStringLiteral("K8x"));
    QVERIFY(engine.IsHoliday("2000/06/08", name));
    QVERIFY(!engine.IsHoliday("2000/06/09", name));
    QVERIFY(!engine.IsHoliday("2000/06/10", name));
}

void TestHolidayClass::cutNameNeverTakesByte255()
{
    // 25 keys of 9 bytes take 250 bytes with their terminators: of "ZZ01" only "ZZ0" is seen,
    // a name without a value, so 1999/5/5 is no holiday.
    QString text = "[MonthDay]\n";
    for (int i = 0; i < 25; ++i)
        text += QStringLiteral("K%1xxx01=****/6/%2\n").arg(i, 3, 10, QLatin1Char('0')).arg(i + 1);
    text += "ZZ01=1999/5/5\n";
    rules(text);
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(!engine.IsHoliday("1999/05/05", name));
    QCOMPARE(m_messenger.errors, QStringList { badData });
    QCOMPARE(engine.nextRuleIndex(), 27);
    QCOMPARE(engine.holidayName(26), QStringLiteral("Z"));
    QVERIFY(engine.IsHoliday("1999/06/25", name));
    QCOMPARE(name, QStringLiteral("K024xxx"));
}

void TestHolidayClass::keyShorterThanTwoCharacters()
{
    rules("[MonthDay]\nA=****/6/1\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name = "x";
    QVERIFY(engine.IsHoliday("2000/06/01", name));
    QCOMPARE(name, QString());
}

void TestHolidayClass::namesFromKeys()
{
    rules("[MonthDay]\n元日01=****/1/1\n元日02=****/1/3\n[Day]\n振替休日99=2000/6/6\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2000/01/03", name));
    QCOMPARE(name, QStringLiteral("元日"));
    QVERIFY(engine.IsHoliday("2000/06/06", name));
    QCOMPARE(name, QStringLiteral("振替休日"));
    QCOMPARE(engine.markAt(engine.StartDate.daysTo(QDate(2000, 6, 6))), qint16(3));
}

void TestHolidayClass::windowFirstLookup()
{
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name = "x";
    QVERIFY(!engine.IsHoliday("1999/10/01", name));
    QCOMPARE(name, QString());
    QVERIFY(engine.HolidayInit);
    QCOMPARE(engine.StartDate, QDate(1999, 9, 1));
    QCOMPARE(engine.StartDate.addDays(HolidayClass::WindowDays - 1), QDate(2001, 1, 11));
    QCOMPARE(engine.buildCount(), 1);
}

void TestHolidayClass::windowEdges()
{
    rules("[Day]\nA01=2001/1/11\nB01=2001/1/12\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    engine.IsHoliday("1999/10/01", name);
    QVERIFY(engine.IsHoliday("1999/09/01", name) == false);
    QVERIFY(engine.IsHoliday("2001/01/11", name));
    QCOMPARE(name, QStringLiteral("A"));
    QCOMPARE(engine.buildCount(), 1);
    QCOMPARE(engine.StartDate, QDate(1999, 9, 1));

    QVERIFY(engine.IsHoliday("2001/01/12", name));
    QCOMPARE(name, QStringLiteral("B"));
    QCOMPARE(engine.buildCount(), 2);
    QCOMPARE(engine.StartDate, QDate(2000, 12, 1));
}

void TestHolidayClass::windowJanuary()
{
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    engine.IsHoliday("2000/01/31", name);
    QCOMPARE(engine.StartDate, QDate(1999, 12, 1));
}

void TestHolidayClass::windowBeforeStart()
{
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    engine.IsHoliday("2000/06/15", name);
    QCOMPARE(engine.StartDate, QDate(2000, 5, 1));
    engine.IsHoliday("2000/04/30", name);
    QCOMPARE(engine.StartDate, QDate(2000, 3, 1));
    QCOMPARE(engine.buildCount(), 2);
    engine.IsHoliday("2000/03/01", name);
    QCOMPARE(engine.buildCount(), 2);
}

void TestHolidayClass::isHolidayErrorTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString length = QStringLiteral("Err:Check TargetDateSTR's length");
    const QString bad = QStringLiteral("Err:Bad TargetDateSTR");
    QTest::newRow("six characters") << "99/1/1" << length;
    QTest::newRow("seven characters") << "2000/11" << length;
    QTest::newRow("empty") << "" << length;
    QTest::newRow("eight letters") << "abcdefgh" << bad;
    QTest::newRow("29 February of a common year") << "1999/2/29" << bad;
    QTest::newRow("two-digit year, eight characters") << "99/10/10" << bad;
    QTest::newRow("dashes") << "2000-01-01" << bad;
}

void TestHolidayClass::isHolidayErrorTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    rules("[Day]\nA01=bad\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(!engine.IsHoliday(text, name));
    QCOMPARE(name, expected);
    QCOMPARE(engine.buildCount(), 0);
    QVERIFY(!engine.HolidayInit);
    QVERIFY(engine.StartDate.isNull());
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestHolidayClass::answerFromTable()
{
    rules("[MonthDay]\n文化の日01=****/11/3\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2024/11/3", name));
    QCOMPARE(name, QStringLiteral("文化の日"));
    QVERIFY(engine.IsHoliday("2024/11/04", name));
    QCOMPARE(name, QStringLiteral("振替休日"));
    QVERIFY(!engine.IsHoliday("2024/11/05", name));
    QCOMPARE(name, QString());
    QCOMPARE(engine.buildCount(), 1);
}

void TestHolidayClass::messagesOncePerBadRulePerBuild()
{
    rules("[MonthDay]\nA01=****/2/29\nB01=****/1/1, e2000/1/1\n[Day]\nC01=2000/13/1\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    const QStringList once { badData + "****/2/29", badModifier + "B01", badData + "2000/13/1" };
    for (const char *date : { "1999/10/01", "2000/01/01", "2000/06/30", "2001/01/11" })
        engine.IsHoliday(date, name);
    QCOMPARE(m_messenger.errors, once);
    engine.IsHoliday("2003/05/05", name);
    QCOMPARE(m_messenger.errors, once + once);
    QCOMPARE(engine.buildCount(), 2);
}

void TestHolidayClass::missingFileGivesNoRules()
{
    HolidayClass engine(m_dir->filePath("nowhere"), m_messenger);
    QString name = "x";
    QVERIFY(!engine.IsHoliday("2000/01/01", name));
    QCOMPARE(name, QString());
    QVERIFY(engine.HolidayInit);
    QCOMPARE(engine.nextRuleIndex(), 1);
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestHolidayClass::fileReadAgainAtEveryBuild()
{
    rules("[MonthDay]\n旧01=****/6/1\n");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2000/06/01", name));
    rules("[MonthDay]\n新01=****/6/2\n");
    // Its time moves on, as between two saves of an editor (two writes within
    // one tick of the kernel's clock keep the same time).
    QFile changed(m_dir->filePath("Holiday.ini"));
    QVERIFY(changed.open(QIODevice::ReadWrite));
    QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    changed.close();
    QVERIFY(engine.IsHoliday("2000/06/01", name)); // inside the window: no new read
    QVERIFY(engine.IsHoliday("2003/06/02", name));
    QCOMPARE(name, QStringLiteral("新"));
    QVERIFY(!engine.IsHoliday("2003/06/01", name));
}

void TestHolidayClass::fileReadOncePerState_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("unchanged") << "" << false;
    QTest::newRow("written again as it was, same time") << "same" << false;
    QTest::newRow("grown") << "grown" << true;
    QTest::newRow("same size, later time") << "later" << true;
    QTest::newRow("replaced, same size and time") << "replaced" << true;
    QTest::newRow("removed") << "removed" << true;
}

// Windows far apart build from one read while the file stays as it was; any
// change of its size, time or identity reads it again, so that every answer is
// the one a fresh read gives.
void TestHolidayClass::fileReadOncePerState()
{
    QFETCH(QString, change);
    QFETCH(bool, readAgain);
    const auto keepTime = [&](const QString &file, const QDateTime &at) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(at, QFileDevice::FileModificationTime);
    };
    // A time that can be set again exactly (whole milliseconds).
    const QDateTime time = QDateTime::currentDateTime().addSecs(-60);
    const QString path = rules("[MonthDay]\n旧01=****/6/1\n");
    QVERIFY(keepTime(path, time));
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    for (const char *date : { "2000/06/01", "2003/06/01", "1990/06/01", "9999/06/01", "0100/06/01" }) {
        QVERIFY2(engine.IsHoliday(date, name), date);
        QCOMPARE(name, QStringLiteral("旧"));
    }
    QCOMPARE(engine.buildCount(), 5);
    QCOMPARE(engine.readCount(), 1);

    QString expected = QStringLiteral("旧");
    if (change == "same") {
        rules("[MonthDay]\n旧01=****/6/1\n");
        QVERIFY(keepTime(path, time));
    } else if (change == "grown") {
        rules("[MonthDay]\n新しい01=****/6/1\n");
        QVERIFY(keepTime(path, time));
        expected = QStringLiteral("新しい");
    } else if (change == "later") {
        rules("[MonthDay]\n新01=****/6/1\n");
        QVERIFY(keepTime(path, time.addSecs(5)));
        expected = QStringLiteral("新");
    } else if (change == "replaced") {
        const QString other = writeRuleFile(*m_dir, "[MonthDay]\n新01=****/6/1\n", "other.ini");
        QVERIFY(keepTime(other, time));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
        expected = QStringLiteral("新");
    } else if (change == "removed") {
        QVERIFY(QFile::remove(path));
        expected.clear();
    }
    QCOMPARE(engine.IsHoliday("2010/06/01", name), !expected.isEmpty());
    QCOMPARE(name, expected);
    QCOMPARE(engine.readCount(), readAgain ? 2 : 1);
    QVERIFY(m_messenger.errors.isEmpty());
}

// Neither waited on (a FIFO) nor read into memory for good (a device, a huge
// file): no rules, and one message for the file, not one per window.
void TestHolidayClass::fileThatIsNoRuleFile()
{
    QFETCH(NotAFile, notAFile);
    const QString path = m_dir->filePath("Holiday.ini");
    QVERIFY(putNotAFile(path, notAFile));
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    for (const char *date : { "2000/01/01", "2003/01/01", "2010/01/01" }) {
        QVERIFY(!engine.IsHoliday(date, name));
        QCOMPARE(name, QString());
    }
    QCOMPARE(m_messenger.errors.size(), 1);
    QVERIFY2(m_messenger.errors.first().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" を読めません。")),
        qPrintable(m_messenger.errors.first()));
    QVERIFY(notAFileIsUntouched(path, notAFile));
}

namespace {
// A field of /proc/self/status, in kB; -1 when it cannot be read.
qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
} // namespace

void TestHolidayClass::hugeFileBuildsInBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");

    QTest::newRow("many short keys") << QByteArray("[MonthDay]\r\n") << QByteArray("a=b\r\n");
    QTest::newRow("many double-byte keys") << QByteArray("[Day]\r\n") << toCp932("祝日01=****/1/1\r\n");
    QTest::newRow("many sections") << QByteArray() << QByteArray("[x]\r\nk=v\r\n");
    QTest::newRow("one long value") << QByteArray("[MonthDay]\r\nA01=") << QByteArray("v");
    QTest::newRow("one long key") << QByteArray("[MonthDay]\r\n") << QByteArray("k");
}

void TestHolidayClass::hugeFileBuildsInBoundedMemory()
{
    // Only 254 bytes of a key list or a value can matter, so a build costs the file's
    // size and a few megabytes, whatever the file holds.
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    if (builtWithAddressSanitizer)
        QSKIP("memory is measured in the build without AddressSanitizer");
    constexpr qint64 fileBytes = 24 * 1024 * 1024;
    {
        QFile file(m_dir->filePath("Holiday.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray block;
        while (block.size() < 1024 * 1024)
            block += unit;
        QCOMPARE(file.write(head), head.size());
        for (qint64 written = 0; written < fileBytes; written += block.size())
            QCOMPARE(file.write(block), block.size());
        // Read before every other section: the huge one must not hide it.
        const QByteArray last("\r\n[Monthly]\r\nA01=2026/5/6\r\n");
        QCOMPARE(file.write(last), last.size());
        QVERIFY(file.flush());
    }

    // Freed heap of earlier rows goes back to the system, so the build's own pages count;
    // writing 5 to clear_refs starts the peak resident size afresh.
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1 || !clearRefs.flush())
        QSKIP("the peak resident size cannot be reset here");
    const qint64 before = statusKilobytes("VmRSS:");
    HolidayClass engine(m_dir->path(), m_messenger);
    QString name;
    QVERIFY(engine.IsHoliday("2026/05/06", name));
    QCOMPARE(name, QStringLiteral("A"));
    const qint64 peak = statusKilobytes("VmHWM:");
    QVERIFY(before > 0 && peak > 0);
    const qint64 allowed = fileBytes / 1024 + 16 * 1024;
    QVERIFY2(peak - before <= allowed,
        qPrintable(QStringLiteral("the build took %1 kB more, allowed %2 kB").arg(peak - before).arg(allowed)));
}

QTEST_GUILESS_MAIN(TestHolidayClass)
#include "tst_holidayclass.moc"
