// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/settingsstore.h"
#include "holidays/generalholidayfill.h"
#include "holidays/holidayclass.h"
#include "tests/fakemessenger.h"
#include "tests/ruletestfile.h"

#include <QLocale>
#include <QTest>

class TestGeneralHolidayFill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void questionText();
    void statusText_data();
    void statusText();
    void fillsThePeriod_data();
    void fillsThePeriod();
    void memo1FlagOff();
    void walkOverThePeriod();
    void cellsOutsideThePeriodUntouched();
    void answerNoChangesNothing();
    void withoutRuleFileOnlySundays();
    void missingEquinoxToldOnce_data();
    void missingEquinoxToldOnce();
    void missingEquinoxText();
    void helpHasTheSectionNamed();

private:
    bool fill();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<HolidayClass> m_engine;
    CalendarModel m_model;
    FakeMessenger m_messenger;
    QStringList m_statusTexts;
    int m_refreshes = 0;
    int m_busyDepthAtRefresh = -1;
};

void TestGeneralHolidayFill::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

void TestGeneralHolidayFill::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // 1999-10-10 is a Sunday (substitute on the 11th), 1999-10-16 a Saturday.
    writeRuleFile(*m_dir, "[MonthDay]\n体育の日01=****/10/10\n土曜祝日01=****/10/16\n[Day]\n平日祝日01=1999/10/20\n");
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath("settings.ini"));
    m_settings->save(Keys::Memo1Flag, "1");
    m_engine = std::make_unique<HolidayClass>(m_dir->path(), m_messenger);
    m_model = CalendarModel();
    m_model.setWeekStart(0);
    m_model.fixPeriod(QDate(1999, 10, 1));
    m_messenger = FakeMessenger();
    m_statusTexts.clear();
    m_refreshes = 0;
    m_busyDepthAtRefresh = -1;
}

void TestGeneralHolidayFill::cleanup()
{
    m_engine.reset();
    m_settings.reset();
}

bool TestGeneralHolidayFill::fill()
{
    return fillGeneralHolidays(
        m_model, *m_engine, *m_settings, m_messenger, [this](const QString &text) { m_statusTexts << text; },
        [this] {
            ++m_refreshes;
            m_busyDepthAtRefresh = m_messenger.busyDepth;
        });
}

void TestGeneralHolidayFill::questionText()
{
    QVERIFY(fill());
    QCOMPARE(m_messenger.questions,
        QStringList {
            QStringLiteral("一般的な休日をセットします。（現在の休日やメモ行は、一般的な休日で初期化されます。）"
                           "\u3000よろしいですか？") });
}

void TestGeneralHolidayFill::statusText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 October 1999") << QDate(1999, 10, 1) << "99/10/1を処理中です。";
    QTest::newRow("year 2000") << QDate(2000, 2, 9) << "00/2/9を処理中です。";
    QTest::newRow("two-digit day") << QDate(2031, 12, 31) << "31/12/31を処理中です。";
}

void TestGeneralHolidayFill::statusText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(generalHolidayStatusText(date), text);
}

void TestGeneralHolidayFill::fillsThePeriod_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("memo1");

    QTest::newRow("Saturday no rule marks") << QDate(1999, 10, 2) << 0 << "";
    QTest::newRow("Sunday no rule marks") << QDate(1999, 10, 3) << -1 << "";
    QTest::newRow("weekday") << QDate(1999, 10, 4) << 0 << "";
    QTest::newRow("rule holiday on a Sunday") << QDate(1999, 10, 10) << -1 << "体育の日";
    QTest::newRow("substitute holiday") << QDate(1999, 10, 11) << -1 << "振替休日";
    QTest::newRow("Saturday a rule marks") << QDate(1999, 10, 16) << -1 << "土曜祝日";
    QTest::newRow("weekday a rule marks") << QDate(1999, 10, 20) << -1 << "平日祝日";
    QTest::newRow("last day of the period") << QDate(2000, 9, 30) << 0 << "";
}

void TestGeneralHolidayFill::fillsThePeriod()
{
    QFETCH(QDate, date);
    QFETCH(int, flag);
    QFETCH(QString, memo1);

    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        DayCell &cell = m_model.cell(i);
        cell.flag = (i % 3 == 0) ? -1 : 0;
        cell.memo1 = QStringLiteral("古い1");
        cell.memo2 = QStringLiteral("古い2");
    }
    QVERIFY(fill());
    const DayCell *cell = m_model.cellAt(date);
    QVERIFY(cell != nullptr);
    QCOMPARE(int(cell->flag), flag);
    QCOMPARE(cell->memo1, memo1);
    QCOMPARE(cell->memo2, QString());
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestGeneralHolidayFill::memo1FlagOff()
{
    m_settings->saveBoolean(Keys::Memo1Flag, false);
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        m_model.cell(i).memo1 = QStringLiteral("古い1");
        m_model.cell(i).memo2 = QStringLiteral("古い2");
    }
    QVERIFY(fill());
    const CalendarPeriod &period = m_model.period();
    for (QDate d = period.firstDay; d <= period.lastDay; d = d.addDays(1)) {
        QVERIFY(m_model.cellAt(d)->memo1.isEmpty());
        QVERIFY(m_model.cellAt(d)->memo2.isEmpty());
    }
    QCOMPARE(int(m_model.cellAt(QDate(1999, 10, 11))->flag), -1);
}

void TestGeneralHolidayFill::walkOverThePeriod()
{
    QVERIFY(fill());
    QCOMPARE(m_statusTexts.size(), 366);
    QCOMPARE(m_statusTexts.first(), QStringLiteral("99/10/1を処理中です。"));
    QCOMPARE(m_statusTexts[153], QStringLiteral("00/3/2を処理中です。"));
    QCOMPARE(m_statusTexts.last(), QStringLiteral("00/9/30を処理中です。"));
    QCOMPARE(m_messenger.eventPumps, 366);
    QCOMPARE(m_refreshes, 1);
    QCOMPARE(m_busyDepthAtRefresh, 1);
    QCOMPARE(m_messenger.busyCount, 1);
    QCOMPARE(m_messenger.busyDepth, 0);
    QCOMPARE(m_engine->buildCount(), 1);
    QCOMPARE(m_engine->StartDate, QDate(1999, 9, 1));
}

void TestGeneralHolidayFill::cellsOutsideThePeriodUntouched()
{
    // With the week starting on Sunday the table begins on 1999-09-26.
    QCOMPARE(m_model.firstCellDate(), QDate(1999, 9, 26));
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        m_model.cell(i).flag = 7;
        m_model.cell(i).memo1 = QStringLiteral("残す");
        m_model.cell(i).memo2 = QStringLiteral("残す2");
    }
    QVERIFY(fill());
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        const QDate date = m_model.firstCellDate().addDays(i);
        const DayCell &cell = m_model.cell(i);
        if (m_model.period().contains(date))
            QVERIFY(cell.flag == 0 || cell.flag == -1);
        else {
            QCOMPARE(int(cell.flag), 7);
            QCOMPARE(cell.memo1, QStringLiteral("残す"));
            QCOMPARE(cell.memo2, QStringLiteral("残す2"));
        }
    }
    QCOMPARE(int(m_model.cellAt(QDate(1999, 9, 30))->flag), 7);
    QCOMPARE(int(m_model.cellAt(QDate(2000, 10, 1))->flag), 7);
}

void TestGeneralHolidayFill::answerNoChangesNothing()
{
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        m_model.cell(i).flag = static_cast<qint16>(i % 2);
        m_model.cell(i).memo1 = QString::number(i);
        m_model.cell(i).memo2 = QStringLiteral("x");
    }
    m_messenger.answers = { false };
    QVERIFY(!fill());
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        QCOMPARE(int(m_model.cell(i).flag), i % 2);
        QCOMPARE(m_model.cell(i).memo1, QString::number(i));
        QCOMPARE(m_model.cell(i).memo2, QStringLiteral("x"));
    }
    QVERIFY(m_statusTexts.isEmpty());
    QCOMPARE(m_refreshes, 0);
    QCOMPARE(m_messenger.busyCount, 0);
    QCOMPARE(m_engine->buildCount(), 0);
}

void TestGeneralHolidayFill::withoutRuleFileOnlySundays()
{
    QFile::remove(m_dir->filePath("Holiday.ini"));
    QVERIFY(fill());
    int holidays = 0;
    const CalendarPeriod &period = m_model.period();
    for (QDate d = period.firstDay; d <= period.lastDay; d = d.addDays(1)) {
        const DayCell *cell = m_model.cellAt(d);
        QCOMPARE(cell->flag == -1, d.dayOfWeek() == Qt::Sunday);
        QVERIFY(cell->memo1.isEmpty());
        holidays += cell->flag == -1 ? 1 : 0;
    }
    QCOMPARE(holidays, 52);
    QVERIFY(m_messenger.errors.isEmpty());
}

namespace {
// Notes what the fill had done when it told something.
class WatchingMessenger : public FakeMessenger
{
public:
    void showInformation(const QString &text, const QString &caption = {}) override
    {
        busyDepthAtInformation = busyDepth;
        refreshesAtInformation = refreshes;
        FakeMessenger::showInformation(text, caption);
    }
    int busyDepthAtInformation = -1;
    int refreshesAtInformation = -1;
    int refreshes = 0;
};
} // namespace

void TestGeneralHolidayFill::missingEquinoxToldOnce_data()
{
    QTest::addColumn<QString>("rules"); // empty: the shipped file
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QStringList>("months");

    QTest::newRow("shipped file, 2024") << QString() << QDate(2024, 1, 1) << QStringList {};
    QTest::newRow("shipped file, fiscal year from April 2031") << QString() << QDate(2031, 4, 1) << QStringList {};
    QTest::newRow("shipped file, 2046") << QString() << QDate(2046, 1, 1) << QStringList {};
    QTest::newRow("shipped file, fiscal year from April 2046")
        << QString() << QDate(2046, 4, 1) << QStringList { "2047年3月（春分の日）" };
    QTest::newRow("shipped file, from October 2046")
        << QString() << QDate(2046, 10, 1) << QStringList { "2047年3月（春分の日）", "2047年9月（秋分の日）" };
    QTest::newRow("shipped file, fiscal year from April 2023")
        << QString() << QDate(2023, 4, 1) << QStringList { "2023年9月（秋分の日）" };
    QTest::newRow("rules without equinoxes")
        << "[MonthDay]\n元日01=****/1/1\n"
        << QDate(1999, 10, 1) << QStringList { "2000年3月（春分の日）", "2000年9月（秋分の日）" };
    QTest::newRow("an equinox under another name") << "[Day]\n春分の日00=2000/3/20\n秋分00=2000/9/23\n"
                                                   << QDate(2000, 1, 1) << QStringList { "2000年9月（秋分の日）" };
    QTest::newRow("an equinox on another day still counts") << "[Day]\n春分の日00=2000/3/19\n秋分の日00=2000/9/1\n"
                                                            << QDate(2000, 1, 1) << QStringList {};
}

void TestGeneralHolidayFill::missingEquinoxToldOnce()
{
    QFETCH(QString, rules);
    QFETCH(QDate, start);
    QFETCH(QStringList, months);
    QTemporaryDir dir;
    QString folder = sourceDir() + QStringLiteral("/data");
    if (!rules.isEmpty()) {
        writeRuleFile(dir, rules);
        folder = dir.path();
    }
    WatchingMessenger messenger;
    HolidayClass engine(folder, messenger);
    CalendarModel model;
    model.fixPeriod(start);
    QVERIFY(fillGeneralHolidays(model, engine, *m_settings, messenger, {}, [&messenger] { ++messenger.refreshes; }));
    QVERIFY(messenger.errors.isEmpty());
    if (months.isEmpty()) {
        QVERIFY2(messenger.informations.isEmpty(), qPrintable(messenger.informations.value(0)));
        return;
    }
    QCOMPARE(messenger.informations.size(), 1);
    const QString &text = messenger.informations.first();
    for (const QString &month : months)
        QVERIFY2(text.contains(QStringLiteral("\u3000") + month + "\n"), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("月（")), months.size());
    QCOMPARE(messenger.captions.last(), QString()); // the program's name
    // After the calendar shows the fill, with the normal pointer.
    QCOMPARE(messenger.refreshesAtInformation, 1);
    QCOMPARE(messenger.busyDepthAtInformation, 0);
}

void TestGeneralHolidayFill::missingEquinoxText()
{
    QCOMPARE(missingEquinoxMessage({ QDate(2047, 3, 1) }),
        QStringLiteral("次の月に、春分の日が入りませんでした。\n\n"
                       "\u30002047年3月（春分の日）\n\n"
                       "Holiday.ini に、2047年の春分の日が書かれていないためです。\n"
                       "書き足し方は、ヘルプ（F1キー）の「休日のルールファイル（Holiday.ini）」にある"
                       "「春分の日・秋分の日を新しい年の分まで加える」で説明しています。"));
    const QString two = missingEquinoxMessage({ QDate(2046, 9, 1), QDate(2047, 3, 1) });
    QVERIFY(two.startsWith(QStringLiteral("次の月に、春分の日・秋分の日が入りませんでした。\n\n"
                                          "\u30002046年9月（秋分の日）\n\u30002047年3月（春分の日）\n\n")));
    QVERIFY(two.contains(QStringLiteral("Holiday.ini に、2046年の秋分の日と2047年の春分の日が書かれていない")));
    const QString oneYear = missingEquinoxMessage({ QDate(2047, 3, 1), QDate(2047, 9, 1) });
    QVERIFY(oneYear.contains(QStringLiteral("Holiday.ini に、2047年の春分の日と秋分の日が書かれていない")));
}

void TestGeneralHolidayFill::helpHasTheSectionNamed()
{
    // The message sends the user to these headings of the help.
    QFile help(sourceDir() + QStringLiteral("/data/PIKO.hlp"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(help.readAll());
    const qsizetype chapter = html.indexOf(QStringLiteral(">休日のルールファイル（Holiday.ini）</h2>"));
    const qsizetype section = html.indexOf(QStringLiteral(">春分の日・秋分の日を新しい年の分まで加える</h3>"));
    QVERIFY(chapter > 0);
    QVERIFY(section > chapter);
    QVERIFY(html.indexOf(QStringLiteral("<h2>"), chapter + 1) > section);
}

QTEST_GUILESS_MAIN(TestGeneralHolidayFill)
#include "tst_generalholidayfill.moc"
