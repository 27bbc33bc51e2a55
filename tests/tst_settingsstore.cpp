// SPDX-License-Identifier: MIT
#include "core/colourvalue.h"
#include "core/settingsgroups.h"
#include "core/settingsstore.h"
#include "tests/notafile.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstRunWritesEveryKeyInOrder();
    void keysWithReaderDefaultsAreNotWritten();
    void booleanReading_data();
    void booleanReading();
    void malformedTextFallsBackToFirstRunValue_data();
    void malformedTextFallsBackToFirstRunValue();
    void readerDefaults();
    void monthText_data();
    void monthText();
    void leadingNumber_data();
    void leadingNumber();
    void savedFormsReadBack();
    void colours_data();
    void colours();
    void positionsAreWholeNumbers_data();
    void positionsAreWholeNumbers();
    void startMonthOutsideTheYearsCountsAsMissing_data();
    void startMonthOutsideTheYearsCountsAsMissing();
    void fontSizeFloorRule_data();
    void fontSizeFloorRule();
    void weekStartOutsideTheWeekIsSunday_data();
    void weekStartOutsideTheWeekIsSunday();
    void userStoreIsQtsOwnFile();
    void fileThatIsNoSettingsFile_data() { addNotAFileRows(); }
    void fileThatIsNoSettingsFile();
    void lockThatIsNoFile_data() { addNotAFileRows(); }
    void lockThatIsNoFile();
    void groupsMadeWithoutTheStoreReadAsMissingKeys();
    void groupsWrittenReadBack();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    QString m_file;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("store.ini"));
    m_store = std::make_unique<SettingsStore>(m_file);
}

void TestSettingsStore::firstRunWritesEveryKeyInOrder()
{
    QVERIFY(m_store->isFirstRun());
    m_store->writeFirstRunDefaults(100, 100);
    QVERIFY(!m_store->isFirstRun());
    QCOMPARE(m_store->getSetting(QStringLiteral("Day"), QStringLiteral("Memo1Flag")), QStringLiteral("1"));
    QCOMPARE(m_store->getSetting(QStringLiteral("Day"), QStringLiteral("Memo2Flag")), QStringLiteral("2"));
    QCOMPARE(m_store->getSetting(QStringLiteral("Day"), QStringLiteral("DayColor")), QStringLiteral("-2147483640"));
    QCOMPARE(m_store->getSetting(QStringLiteral("System"), QStringLiteral("PosLeft")), QStringLiteral("100"));
    QCOMPARE(m_store->getSetting(QStringLiteral("System"), QStringLiteral("PosTop")), QStringLiteral("100"));
    QCOMPARE(m_store->getSetting(QStringLiteral("Day"), QStringLiteral("DayFont")), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(m_store->getSetting(QStringLiteral("Print"), QStringLiteral("YearLayout")), QStringLiteral("1"));
    QVERIFY(m_store->boolean(Keys::Memo1Flag));
    QVERIFY(m_store->boolean(Keys::Memo2Flag));
    for (const SettingKey *key : Keys::firstRunOrder)
        QVERIFY2(m_store->contains(QString::fromUtf8(key->section), QString::fromUtf8(key->key)), key->key);

    // The position comes from where the window was placed, as whole twips.
    init();
    m_store->writeFirstRunDefaults(1155, 97.5);
    QCOMPARE(m_store->text(Keys::PosLeft), QStringLiteral("1155"));
    QCOMPARE(m_store->text(Keys::PosTop), QStringLiteral("98"));

    // Keys written by hand before the first start survive it.
    init();
    m_store->save(Keys::MonthBlng, QStringLiteral("True"));
    m_store->save(Keys::PosTop, QStringLiteral("1500"));
    QVERIFY(m_store->isFirstRun());
    m_store->writeFirstRunDefaults(100, 1500);
    QCOMPARE(m_store->text(Keys::MonthBlng), QStringLiteral("True"));
    QCOMPARE(m_store->text(Keys::PosTop), QStringLiteral("1500"));
    QCOMPARE(m_store->text(Keys::MonthFont), QStringLiteral("Times New Roman"));
}

void TestSettingsStore::keysWithReaderDefaultsAreNotWritten()
{
    m_store->writeFirstRunDefaults(100, 100);
    for (const SettingKey *key : Keys::notWrittenByFirstRun)
        QVERIFY2(!m_store->contains(QString::fromUtf8(key->section), QString::fromUtf8(key->key)), key->key);
}

void TestSettingsStore::booleanReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("lower true") << "true" << true;
    QTest::newRow("FALSE") << "FALSE" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("0") << "0" << false;
    // Not of the form: the first-run value of MaruFit ("False").
    QTest::newRow("garbage") << "yes please" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSettingsStore::booleanReading()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    m_store->save(Keys::MaruFit, text);
    QCOMPARE(m_store->boolean(Keys::MaruFit), expected);
}

void TestSettingsStore::malformedTextFallsBackToFirstRunValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("binary") << QString::fromLatin1("\x01\x02\xff");
}

void TestSettingsStore::malformedTextFallsBackToFirstRunValue()
{
    QFETCH(QString, text);
    m_store->save(Keys::DayFontSize, text);
    m_store->save(Keys::MGTop, text);
    m_store->save(Keys::HolColor, text);
    m_store->save(Keys::Holiday2, text);
    QCOMPARE(m_store->decimalNumber(Keys::DayFontSize), 18.0);
    QCOMPARE(m_store->wholeNumber(Keys::MGTop), 20);
    QCOMPARE(m_store->colour(Keys::HolColor), 255);
    QCOMPARE(m_store->boolean(Keys::Holiday2), true);
}

void TestSettingsStore::readerDefaults()
{
    QCOMPARE(m_store->wholeNumber(Keys::YearLayout), 1);
    QCOMPARE(m_store->wholeNumber(Keys::NoCurrent), 1);
    QCOMPARE(m_store->wholeNumber(Keys::NoCurrent, -1), -1);
    QCOMPARE(m_store->wholeNumber(Keys::LineH), 0);
    QCOMPARE(m_store->decimalNumber(Keys::PosLeft), 100.0);
    QCOMPARE(m_store->text(Keys::Path), QString());
    QVERIFY(!m_store->month(Keys::Start).isValid());
}

void TestSettingsStore::monthText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("1999年10月") << "1999年10月" << QDate(1999, 10, 1);
    QTest::newRow("2000年4月") << "2000年4月" << QDate(2000, 4, 1);
    QTest::newRow("leading zero") << "2000年04月" << QDate(2000, 4, 1);
    QTest::newRow("month 13") << "2000年13月" << QDate();
    QTest::newRow("month 0") << "2000年0月" << QDate();
    QTest::newRow("no kanji") << "2000/4" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("blanks around") << " \t2027年1月\r\n" << QDate(2027, 1, 1);
    QTest::newRow("blank inside") << "2027 年1月" << QDate();
    QTest::newRow("ideographic space") << "\u30002027年1月" << QDate();
    QTest::newRow("full-width digits") << "２０２７年1月" << QDate();
    QTest::newRow("five-digit year") << "12027年1月" << QDate();
    QTest::newRow("three-digit month") << "2027年001月" << QDate();
    QTest::newRow("text after") << "2027年1月x" << QDate();
    QTest::newRow("year 99") << "99年1月" << QDate();
}

void TestSettingsStore::monthText()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    m_store->save(Keys::Start, text);
    QCOMPARE(m_store->month(Keys::Start), expected);
}

// The number a setting's text begins with, as the old program's conversion
// reads it: 0 when it begins with none.
void TestSettingsStore::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("whole") << "12" << 12.0;
    QTest::newRow("blanks and sign") << " \t\v\f\r\n-3.5abc" << -3.5;
    QTest::newRow("plus, no whole part") << "+.5" << 0.5;
    QTest::newRow("point without digits") << "7." << 7.0;
    QTest::newRow("lone point") << ".e5" << 0.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("signed exponent") << "2E-2x" << 0.02;
    QTest::newRow("exponent without digits") << "1e+" << 1.0;
    QTest::newRow("overflow") << "1e400" << 0.0;
    QTest::newRow("full-width digits") << "１２" << 0.0;
    QTest::newRow("full-width after") << "2１" << 2.0;
    QTest::newRow("ideographic space") << "\u30008" << 0.0;
    QTest::newRow("sign apart") << "- 5" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestSettingsStore::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(SettingText::leadingNumber(text), expected);
}

void TestSettingsStore::savedFormsReadBack()
{
    m_store->saveBoolean(Keys::Memo1Flag, true);
    m_store->saveCheckState(Keys::LineH, true);
    m_store->saveMonth(Keys::Start, QDate(2027, 1, 1));
    m_store->saveDecimalNumber(Keys::PosTop, 1155);
    m_store->sync();
    // Read through a second store on the same file: only the text survives.
    SettingsStore again(m_file);
    QCOMPARE(again.text(Keys::Memo1Flag), QStringLiteral("True"));
    QCOMPARE(again.text(Keys::LineH), QStringLiteral("1"));
    QCOMPARE(again.text(Keys::Start), QStringLiteral("2027年1月"));
    QCOMPARE(again.text(Keys::PosTop), QStringLiteral("1155"));
    QCOMPARE(again.month(Keys::Start), QDate(2027, 1, 1));
}

void TestSettingsStore::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    QPalette palette = QGuiApplication::palette();
    QTest::newRow("red") << "255" << QColor(255, 0, 0);
    QTest::newRow("blue") << "16711680" << QColor(0, 0, 255);
    QTest::newRow("mixed") << "32896" << QColor(128, 128, 0);
    QTest::newRow("window text") << "-2147483640" << palette.color(QPalette::Active, QPalette::WindowText);
    QTest::newRow("button face") << "-2147483633" << palette.color(QPalette::Active, QPalette::Button);
    QTest::newRow("grey text") << "-2147483631" << palette.color(QPalette::Disabled, QPalette::Text);
    // Beyond 32 bits: not red (its low 32 bits), but DayColor's first-run value.
    QTest::newRow("4294967551 falls back") << "4294967551" << palette.color(QPalette::Active, QPalette::WindowText);
}

void TestSettingsStore::colours()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    m_store->save(Keys::DayColor, text);
    const qint32 value = m_store->colour(Keys::DayColor);
    QCOMPARE(ColourValue::toColor(value), expected);
    // Reading never rewrites the stored text.
    QCOMPARE(m_store->text(Keys::DayColor), text);
    if (!ColourValue::isSystemColour(value))
        QCOMPARE(ColourValue::fromColor(expected), value);
}

void TestSettingsStore::fontSizeFloorRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("18") << "18" << 18.0;
    QTest::newRow("10.5") << "10.5" << 10.5;
    QTest::newRow("0.4") << "0.4" << 0.5;
    QTest::newRow("0.5") << "0.5" << 0.5;
    QTest::newRow("negative") << "-3" << 0.5;
    QTest::newRow("leading number") << "12pt" << 12.0;
    QTest::newRow("no number") << "big" << 0.5;
    QTest::newRow("the ceiling") << "1000" << 1000.0;
    QTest::newRow("above the ceiling") << "1000.5" << 1000.0;
    QTest::newRow("100000") << "100000" << 1000.0;
    QTest::newRow("1e6") << "1e6" << 1000.0;
}

void TestSettingsStore::fontSizeFloorRule()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(fontSizeFloor(text), expected);
}

void TestSettingsStore::positionsAreWholeNumbers_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << 1155.0 << "1155";
    QTest::newRow("negative") << -99999.0 << "-99999";
    QTest::newRow("fraction") << 97.4 << "97";
    QTest::newRow("large, never 1e+09") << 1e9 << "1000000000";
    QTest::newRow("beyond any screen") << 1e30 << "2147483647";
}

void TestSettingsStore::positionsAreWholeNumbers()
{
    QFETCH(double, twips);
    QFETCH(QString, text);
    m_store->saveTwips(Keys::PosLeft, twips);
    QCOMPARE(m_store->text(Keys::PosLeft), text);
}

void TestSettingsStore::startMonthOutsideTheYearsCountsAsMissing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("expected");
    const QDate fallback(2027, 1, 1); // the year ahead, seen from 2026-11-15
    QTest::newRow("ordinary") << "2000年4月" << QDate(2000, 4, 1);
    QTest::newRow("missing") << "" << fallback;
    QTest::newRow("December 9999") << "9999年12月" << fallback;
    QTest::newRow("last that fits") << "9997年9月" << QDate(9997, 9, 1);
    QTest::newRow("first that does not fit at the end") << "9997年10月" << fallback;
    QTest::newRow("January 100") << "100年1月" << fallback;
    QTest::newRow("first that fits") << "100年3月" << QDate(100, 3, 1);
}

void TestSettingsStore::startMonthOutsideTheYearsCountsAsMissing()
{
    QFETCH(QString, stored);
    QFETCH(QDate, expected);
    if (!stored.isEmpty())
        m_store->save(Keys::Start, stored);
    QCOMPARE(m_store->startMonth(QDate(2026, 11, 15)), expected);
}

void TestSettingsStore::weekStartOutsideTheWeekIsSunday_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QString() << 0;
    QTest::newRow("Sunday") << "0" << 0;
    QTest::newRow("Wednesday") << "3" << 3;
    QTest::newRow("Saturday") << "6" << 6;
    QTest::newRow("one past Saturday") << "7" << 0;
    QTest::newRow("negative") << "-1" << 0;
    QTest::newRow("no number") << "Mon" << 0;
}

// The month view, the printed grid and the command-line print lay out the
// week from this one reader.
void TestSettingsStore::weekStartOutsideTheWeekIsSunday()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    if (!stored.isNull())
        m_store->save(Keys::WeekStart, stored);
    QCOMPARE(m_store->weekStart(), expected);
}

// The user's store is named without making a QSettings, which would read it.
void TestSettingsStore::userStoreIsQtsOwnFile()
{
    QStandardPaths::setTestModeEnabled(true);
    const SettingsStore store;
    const QSettings qts(QSettings::IniFormat, QSettings::UserScope, SettingsStore::appName);
    QStandardPaths::setTestModeEnabled(false);
    QCOMPARE(store.fileName(), qts.fileName());
    QVERIFY(store.readError().isEmpty());
}

// Never opened, so the start neither waits (a FIFO) nor fills the memory (a
// device, a huge file); the values live in memory and the file is never written.
void TestSettingsStore::fileThatIsNoSettingsFile()
{
    QFETCH(NotAFile, notAFile);
    const QString path = m_dir->filePath(QStringLiteral("other.ini"));
    QVERIFY(putNotAFile(path, notAFile));
    {
        SettingsStore store(path);
        QCOMPARE(store.fileName(), path);
        QVERIFY2(store.readError().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" を読めません。")),
            qPrintable(store.readError()));
        QVERIFY(store.isFirstRun());
        QCOMPARE(store.decimalNumber(Keys::DayFontSize), 18.0);
        store.writeFirstRunDefaults(100, 100);
        QVERIFY(!store.isFirstRun());
        store.save(Keys::MGTop, QStringLiteral("25"));
        QCOMPARE(store.text(Keys::MGTop), QStringLiteral("25"));
        QVERIFY(!store.sync());
        QVERIFY(!store.syncError().isEmpty());
    }
    QVERIFY(notAFileIsUntouched(path, notAFile));
}

// QSettings takes a lock of its own beside the file while it writes, and
// reads it with a blocking open when it is there.
void TestSettingsStore::lockThatIsNoFile()
{
    QFETCH(NotAFile, notAFile);
    const QString lock = m_file + QStringLiteral(".lock");
    QVERIFY(putNotAFile(lock, notAFile));
    m_store->save(Keys::MGTop, QStringLiteral("25"));
    QVERIFY(!m_store->sync());
    QVERIFY2(m_store->syncError().startsWith(QDir::toNativeSeparators(lock) + QStringLiteral(" を読めません。")),
        qPrintable(m_store->syncError()));
    QVERIFY(!QFile::exists(m_file));
    QVERIFY(notAFileIsUntouched(lock, notAFile));
    m_store.reset();
}

// The key table is the one source of first-run values: a group made without
// the store holds what an empty store reads.
void TestSettingsStore::groupsMadeWithoutTheStoreReadAsMissingKeys()
{
    QVERIFY(m_store->isFirstRun());
    QVERIFY(DaySettings {} == DaySettings::read(*m_store));
    QVERIFY(HolidaySettings {} == HolidaySettings::read(*m_store));
    QVERIFY(MonthSettings {} == MonthSettings::read(*m_store));
    QVERIFY(WeekDaySettings {} == WeekDaySettings::read(*m_store));
    QVERIFY(PrintSettings {} == PrintSettings::read(*m_store));
    const PrintSettings print;
    QCOMPARE(print.marginTop, 20);
    QCOMPARE(print.pictureArea, 50);
    // And what the first run writes reads the same.
    m_store->writeFirstRunDefaults(100, 100);
    QVERIFY(DaySettings {} == DaySettings::read(*m_store));
    QVERIFY(HolidaySettings {} == HolidaySettings::read(*m_store));
    QVERIFY(MonthSettings {} == MonthSettings::read(*m_store));
    QVERIFY(WeekDaySettings {} == WeekDaySettings::read(*m_store));
    QVERIFY(PrintSettings {} == PrintSettings::read(*m_store));
}

// Each group's write stores every value it reads, none of them as it was.
void TestSettingsStore::groupsWrittenReadBack()
{
    m_store->writeFirstRunDefaults(100, 100);
    DaySettings day;
    day.memo1Shown = false;
    day.dayFont = { QStringLiteral("IPAexMincho"), 24.5, true, true };
    day.memoFont = { QStringLiteral("IPAGothic"), 9, false, true };
    day.sundayColour = 128;
    day.saturdayColour = 32768;
    day.weekdayColour = -2147483633;
    day.koyomi.rokuyo = true;
    day.koyomi.sekki = true;
    HolidaySettings holiday;
    holiday.colourMarking = false;
    holiday.circleFitsNumber = true;
    holiday.colour = 65280;
    MonthSettings month;
    month.japaneseNames = true;
    month.titleFont = { QStringLiteral("IPAGothic"), 30, false, true };
    month.monthMemoShown = false;
    month.noCurrentTicked = false;
    month.noCurrent = 0;
    month.horizontalLines = true;
    WeekDaySettings week;
    week.weekStart = 3;
    week.japaneseNames = true;
    week.font = { QStringLiteral("IPAMincho"), 12, false, false };
    PrintSettings print = PrintSettings::read(*m_store);
    print.yearLayout = 3;
    day.write(*m_store);
    holiday.write(*m_store);
    month.write(*m_store);
    week.write(*m_store);
    print.writeYearLayout(*m_store);
    QVERIFY(DaySettings::read(*m_store) == day);
    QVERIFY(HolidaySettings::read(*m_store) == holiday);
    QVERIFY(MonthSettings::read(*m_store) == month);
    QVERIFY(WeekDaySettings::read(*m_store) == week);
    QVERIFY(PrintSettings::read(*m_store) == print);
    // The forms the options window has always stored.
    QCOMPARE(m_store->text(Keys::Memo1Flag), QStringLiteral("False"));
    QCOMPARE(m_store->text(Keys::MonthMemo), QStringLiteral("0"));
    QCOMPARE(m_store->text(Keys::LineH), QStringLiteral("1"));
    QCOMPARE(m_store->text(Keys::DayFontSize), QStringLiteral("24.5"));
    // A week start outside the week is not stored.
    week.weekStart = -1;
    week.write(*m_store);
    QCOMPARE(m_store->text(Keys::WeekStart), QStringLiteral("3"));
}

QTEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
