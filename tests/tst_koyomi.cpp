// SPDX-License-Identifier: MIT
#include "koyomi/koyomi.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <limits>

namespace {
QDate date(const char *text)
{
    return QDate::fromString(QLatin1String(text), u"yyyy-MM-dd");
}

qint64 japanSeconds(const char *text)
{
    QDateTime local = QDateTime::fromString(QLatin1String(text), u"yyyy-MM-dd hh:mm");
    local.setTimeZone(QTimeZone(9 * 3600));
    return local.toSecsSinceEpoch();
}

// The moment of the table nearest to `seconds`, as its distance.
qint64 distanceToNearest(std::span<const qint64> moments, qint64 seconds)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (const qint64 moment : moments)
        best = std::min(best, std::abs(moment - seconds));
    return best;
}

// The term number of the table's term nearest to `seconds`, 0 to 23.
int nearestTermIndex(const MomentTable &table, qint64 seconds)
{
    const auto found = std::min_element(table.solarTerms.begin(), table.solarTerms.end(),
        [seconds](qint64 a, qint64 b) { return std::abs(a - seconds) < std::abs(b - seconds); });
    const int number = static_cast<int>(found - table.solarTerms.begin()) + table.firstSolarTermNumber;
    return (number % 24 + 24) % 24;
}

int termIndex(const QString &name)
{
    for (int index = 0; index < 24; ++index) {
        if (solarTermName(index) == name)
            return index;
    }
    return -1;
}
} // namespace

class TestKoyomi : public QObject
{
    Q_OBJECT

private slots:
    void oldNewYear_data();
    void oldNewYear();
    void leapMonths_data();
    void leapMonths();
    void solarTermDates_data();
    void solarTermDates();
    void newMoonMoments_data();
    void newMoonMoments();
    void solarTermMoments_data();
    void solarTermMoments();
    void rokuyo_data();
    void rokuyo();
    void monthsRunWithoutGaps();
    void span_data();
    void span();
    void texts();
    void zassetsuDates_data();
    void zassetsuDates();
    void zassetsuEveryYear();
    void moonPhaseDates_data();
    void moonPhaseDates();
    void moonPhasesInTurn();
    void momentsOnJapanDates_data();
    void momentsOnJapanDates();

private:
    KoyomiCalendar m_calendar;
};

void TestKoyomi::oldNewYear_data()
{
    QTest::addColumn<QDate>("newYear");
    // 旧正月 as the Japanese almanacs give it; 1997, 2027 and 2028 fall a day
    // after China's because the new moon is just past midnight in Japan.
    for (const char *day : { "1990-01-27", "1991-02-15", "1992-02-04", "1993-01-23", "1994-02-10", "1995-01-31",
             "1996-02-19", "1997-02-08", "1998-01-28", "1999-02-16", "2000-02-05", "2001-01-24", "2002-02-12",
             "2003-02-01", "2004-01-22", "2005-02-09", "2006-01-29", "2007-02-18", "2008-02-07", "2009-01-26",
             "2010-02-14", "2011-02-03", "2012-01-23", "2013-02-10", "2014-01-31", "2015-02-19", "2016-02-08",
             "2017-01-28", "2018-02-16", "2019-02-05", "2020-01-25", "2021-02-12", "2022-02-01", "2023-01-22",
             "2024-02-10", "2025-01-29", "2026-02-17", "2027-02-07", "2028-01-27", "2029-02-13", "2030-02-03",
             "2031-01-23", "2032-02-11", "2033-01-31", "2034-02-19", "2035-02-08", "2036-01-28", "2037-02-15",
             "2038-02-04", "2039-01-24", "2040-02-12", "2041-02-01", "2042-01-22", "2043-02-10", "2044-01-30",
             "2045-02-17", "2046-02-06", "2047-01-26", "2048-02-14", "2049-02-02", "2050-01-23" })
        QTest::newRow(day) << date(day);
}

void TestKoyomi::oldNewYear()
{
    QFETCH(QDate, newYear);
    const KoyomiDay first = m_calendar.dayOf(newYear);
    QVERIFY(first.known);
    QCOMPARE(first.month, 1);
    QCOMPARE(first.day, 1);
    QVERIFY(!first.leapMonth);
    const KoyomiDay eve = m_calendar.dayOf(newYear.addDays(-1));
    QCOMPARE(eve.month, 12);
    QVERIFY(eve.day == 29 || eve.day == 30);
}

void TestKoyomi::leapMonths_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("leapMonth"); // 0: none
    QTest::addColumn<QDate>("firstDay"); // invalid where only the month is checked
    const QList<std::tuple<int, int, const char *>> leaps {
        { 2001, 4, "2001-05-23" },
        { 2004, 2, "2004-03-21" },
        { 2006, 7, "2006-08-24" },
        { 2009, 5, "2009-06-23" },
        { 2012, 3, "2012-04-21" },
        { 2014, 9, "2014-10-24" },
        { 2017, 5, "2017-06-24" },
        { 2020, 4, "2020-05-23" },
        { 2023, 2, "2023-03-22" },
        { 2025, 6, "2025-07-25" },
        { 2028, 5, nullptr },
        { 2031, 3, nullptr },
        { 2033, 11, "2033-12-22" },
        { 2036, 6, "2036-07-23" },
        { 2039, 5, "2039-06-22" },
        { 2042, 2, nullptr },
        { 2044, 7, "2044-08-23" },
        { 2047, 5, "2047-06-23" },
        { 2050, 3, nullptr },
    };
    for (int year = 2000; year <= 2050; ++year) {
        const auto leap = std::find_if(
            leaps.begin(), leaps.end(), [year](const auto &entry) { return std::get<0>(entry) == year; });
        const int month = leap == leaps.end() ? 0 : std::get<1>(*leap);
        const QDate first = leap == leaps.end() || !std::get<2>(*leap) ? QDate() : date(std::get<2>(*leap));
        QTest::addRow("%d", year) << year << month << first;
    }
}

// The leap months that begin in a year of the western calendar.
void TestKoyomi::leapMonths()
{
    QFETCH(int, year);
    QFETCH(int, leapMonth);
    QFETCH(QDate, firstDay);
    QList<QDate> starts;
    int month = 0;
    for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
        const KoyomiDay entry = m_calendar.dayOf(day);
        if (entry.leapMonth && entry.day == 1) {
            starts << day;
            month = entry.month;
        }
    }
    if (leapMonth == 0) {
        QVERIFY2(starts.isEmpty(), qPrintable(starts.value(0).toString(Qt::ISODate)));
        return;
    }
    QCOMPARE(starts.size(), 1);
    QCOMPARE(month, leapMonth);
    if (firstDay.isValid())
        QCOMPARE(starts.first(), firstDay);
    const KoyomiDay before = m_calendar.dayOf(starts.first().addDays(-1));
    QCOMPARE(before.month, leapMonth);
    QVERIFY(!before.leapMonth);
}

void TestKoyomi::solarTermDates_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("days"); // "mm-dd 名前", in order from January
    QTest::newRow("2024") << 2024
                          << QStringList { "01-06 小寒", "01-20 大寒", "02-04 立春", "02-19 雨水", "03-05 啓蟄",
                                 "03-20 春分", "04-04 清明", "04-19 穀雨", "05-05 立夏", "05-20 小満", "06-05 芒種",
                                 "06-21 夏至", "07-06 小暑", "07-22 大暑", "08-07 立秋", "08-22 処暑", "09-07 白露",
                                 "09-22 秋分", "10-08 寒露", "10-23 霜降", "11-07 立冬", "11-22 小雪", "12-07 大雪",
                                 "12-21 冬至" };
    QTest::newRow("2025") << 2025
                          << QStringList { "01-05 小寒", "01-20 大寒", "02-03 立春", "02-18 雨水", "03-05 啓蟄",
                                 "03-20 春分", "04-04 清明", "04-20 穀雨", "05-05 立夏", "05-21 小満", "06-05 芒種",
                                 "06-21 夏至", "07-07 小暑", "07-22 大暑", "08-07 立秋", "08-23 処暑", "09-07 白露",
                                 "09-23 秋分", "10-08 寒露", "10-23 霜降", "11-07 立冬", "11-22 小雪", "12-07 大雪",
                                 "12-22 冬至" };
    // 立春 on the 3rd: 節分 on the 2nd for the first time since 1897.
    QTest::newRow("2021 立春") << 2021 << QStringList { "02-03 立春" };
    QTest::newRow("2000 二至二分") << 2000 << QStringList { "03-20 春分", "06-21 夏至", "09-23 秋分", "12-21 冬至" };
}

void TestKoyomi::solarTermDates()
{
    QFETCH(int, year);
    QFETCH(QStringList, days);
    const bool wholeYear = days.size() == 24;
    QStringList names;
    for (const QString &entry : days)
        names << entry.section(u' ', 1);
    QStringList found;
    for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
        const QString name = solarTermName(m_calendar.dayOf(day).solarTerm);
        if (!name.isEmpty() && (wholeYear || names.contains(name)))
            found << day.toString(u"MM-dd ") + name;
    }
    QCOMPARE(found, days);
}

void TestKoyomi::newMoonMoments_data()
{
    QTest::addColumn<qint64>("published");
    // Published times in Japan Standard Time, to the minute.
    for (const char *moment : { "2000-01-07 03:14", "2009-07-22 11:35", "2012-05-21 08:47", "2017-08-22 03:30",
             "2023-03-22 02:23", "2024-01-11 20:57", "2024-04-09 03:21", "2025-01-29 21:36", "2025-07-25 04:11" })
        QTest::newRow(moment) << japanSeconds(moment);
}

void TestKoyomi::newMoonMoments()
{
    QFETCH(qint64, published);
    QVERIFY2(distanceToNearest(builtInMoments().newMoons, published) <= 60,
        qPrintable(QString::number(distanceToNearest(builtInMoments().newMoons, published))));
}

void TestKoyomi::solarTermMoments_data()
{
    QTest::addColumn<qint64>("published");
    QTest::addColumn<QString>("term");
    const QList<std::pair<const char *, const char *>> moments {
        { "2000-03-20 16:35", "春分" },
        { "2000-12-21 22:37", "冬至" },
        { "2021-02-03 23:59", "立春" },
        { "2023-03-21 06:24", "春分" },
        { "2023-12-22 12:27", "冬至" },
        { "2024-02-04 17:27", "立春" },
        { "2024-03-20 12:06", "春分" },
        { "2024-06-21 05:51", "夏至" },
        { "2024-09-22 21:44", "秋分" },
        { "2024-12-21 18:21", "冬至" },
        { "2025-02-03 23:10", "立春" },
        { "2025-03-20 18:01", "春分" },
        { "2025-06-21 11:42", "夏至" },
        { "2025-09-23 03:19", "秋分" },
        { "2025-12-22 00:03", "冬至" },
    };
    for (const auto &[moment, term] : moments)
        QTest::addRow("%s %s", moment, term) << japanSeconds(moment) << QString::fromUtf8(term);
}

void TestKoyomi::solarTermMoments()
{
    QFETCH(qint64, published);
    QFETCH(QString, term);
    const MomentTable table = builtInMoments();
    QCOMPARE(nearestTermIndex(table, published), termIndex(term));
    const qint64 distance = distanceToNearest(table.solarTerms, published);
    QVERIFY2(distance <= 60, qPrintable(QString::number(distance)));
}

void TestKoyomi::rokuyo_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("kyureki");
    QTest::addColumn<QString>("rokuyo");
    QTest::newRow("2024 元日") << date("2024-01-01") << "11月20日"
                               << "赤口";
    QTest::newRow("2025 元日") << date("2025-01-01") << "12月2日"
                               << "先勝";
    QTest::newRow("2023 元日") << date("2023-01-01") << "12月10日"
                               << "先負";
    QTest::newRow("旧正月は先勝") << date("2025-01-29") << "1月1日"
                                  << "先勝";
    QTest::newRow("閏月はその数で") << date("2033-12-22") << "閏11月1日"
                                    << "大安";
    QTest::newRow("閏2月 2023") << date("2023-03-22") << "閏2月1日"
                                << "友引";
    QTest::newRow("2023 閏2月の後") << date("2023-04-20") << "3月1日"
                                    << "先負";
}

void TestKoyomi::rokuyo()
{
    QFETCH(QDate, day);
    QFETCH(QString, kyureki);
    QFETCH(QString, rokuyo);
    const KoyomiDay entry = m_calendar.dayOf(day);
    QCOMPARE(kyurekiText(entry), kyureki);
    QCOMPARE(rokuyoName(entry.rokuyo), rokuyo);
}

// Every day of the span follows the one before it: the next day of the same
// month, or the first of a month with 29 or 30 days behind it.
void TestKoyomi::monthsRunWithoutGaps()
{
    KoyomiDay previous = m_calendar.dayOf(m_calendar.firstDate());
    QVERIFY(previous.known);
    int leapMonths = 0;
    for (QDate day = m_calendar.firstDate().addDays(1); day <= m_calendar.lastDate(); day = day.addDays(1)) {
        const KoyomiDay entry = m_calendar.dayOf(day);
        QVERIFY2(entry.known, qPrintable(day.toString(Qt::ISODate)));
        if (entry.day != 1) {
            QVERIFY2(
                entry.day == previous.day + 1 && entry.month == previous.month && entry.leapMonth == previous.leapMonth,
                qPrintable(day.toString(Qt::ISODate)));
        } else {
            QVERIFY2(previous.day == 29 || previous.day == 30, qPrintable(day.toString(Qt::ISODate)));
            if (entry.leapMonth) {
                ++leapMonths;
                QCOMPARE(entry.month, previous.month);
            } else {
                QCOMPARE(entry.month, previous.month % 12 + 1);
            }
        }
        QCOMPARE(entry.rokuyo, (entry.month + entry.day) % 6);
        previous = entry;
    }
    // Seven leap months in nineteen years.
    QVERIFY(leapMonths >= 109 && leapMonths <= 112);
}

void TestKoyomi::span_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("known");
    QTest::newRow("before") << date("1899-12-31") << false;
    QTest::newRow("first") << date("1900-01-01") << true;
    QTest::newRow("last") << date("2199-12-31") << true;
    QTest::newRow("after") << date("2200-01-01") << false;
    QTest::newRow("invalid") << QDate() << false;
}

void TestKoyomi::span()
{
    QFETCH(QDate, day);
    QFETCH(bool, known);
    const KoyomiDay entry = m_calendar.dayOf(day);
    QCOMPARE(entry.known, known);
    QCOMPARE(entry.month > 0, known);
    QCOMPARE(rokuyoName(entry.rokuyo).isEmpty(), !known);
    QCOMPARE(kyurekiText(entry) == "-", !known);
}

void TestKoyomi::texts()
{
    KoyomiDay day;
    day.known = true;
    day.month = 11;
    day.day = 24;
    QCOMPARE(kyurekiText(day), "11月24日");
    QCOMPARE(shortKyurekiText(day), "11/24");
    day.leapMonth = true;
    QCOMPARE(kyurekiText(day), "閏11月24日");
    QCOMPARE(shortKyurekiText(day), "閏11/24");
    QCOMPARE(shortKyurekiText(KoyomiDay()), QString());
    const QStringList terms { "春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑", "大暑", "立秋", "処暑",
        "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄" };
    for (int index = 0; index < 24; ++index)
        QCOMPARE(solarTermName(index), terms[index]);
    QCOMPARE(solarTermName(24), QString());
    QCOMPARE(solarTermName(-1), QString());
    const QStringList rokuyo { "大安", "赤口", "先勝", "友引", "先負", "仏滅" };
    for (int index = 0; index < 6; ++index)
        QCOMPARE(rokuyoName(index), rokuyo[index]);
}

void TestKoyomi::zassetsuDates_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("zassetsu");
    // As the national almanac publishes them.
    const QList<std::pair<const char *, const char *>> days {
        { "2021-02-02", "節分" },
        { "2024-02-03", "節分" },
        { "2025-02-02", "節分" },
        { "2025-02-03", "" },
        { "2024-03-17", "彼岸入り" },
        { "2024-03-20", "" },
        { "2024-03-23", "彼岸明け" },
        { "2024-09-19", "彼岸入り" },
        { "2024-09-25", "彼岸明け" },
        { "2024-05-01", "八十八夜・土用の丑" },
        { "2025-05-01", "八十八夜" },
        { "2024-08-31", "二百十日" },
        { "2024-09-10", "二百二十日" },
        { "2024-06-10", "入梅" },
        { "2025-06-11", "入梅" },
        { "2024-07-01", "半夏生" },
        { "2024-07-18", "" },
        { "2024-07-19", "土用入り" },
        { "2024-07-24", "土用の丑" },
        { "2024-08-05", "土用の丑" },
        // The next 丑 is past 立秋, outside the 土用.
        { "2024-08-17", "" },
        { "2024-04-19", "土用の丑" },
        { "2025-01-17", "土用入り" },
        { "2025-01-20", "土用の丑" },
        { "2025-02-01", "土用の丑" },
        { "2025-07-19", "土用入り・土用の丑" },
        { "2025-07-31", "土用の丑" },
        { "2025-10-20", "土用入り" },
    };
    for (const auto &[day, zassetsu] : days)
        QTest::addRow("%s %s", day, zassetsu) << date(day) << QString::fromUtf8(zassetsu);
}

void TestKoyomi::zassetsuDates()
{
    QFETCH(QDate, day);
    QFETCH(QString, zassetsu);
    QCOMPARE(zassetsuText(m_calendar.dayOf(day).zassetsu), zassetsu);
}

// Every year of the span has each 雑節 as often as the year has its term.
void TestKoyomi::zassetsuEveryYear()
{
    for (int year = m_calendar.firstDate().year(); year <= m_calendar.lastDate().year(); ++year) {
        std::array<int, Zassetsu::Count> seen {};
        int previousUshi = -100;
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            const KoyomiDay entry = m_calendar.dayOf(day);
            for (int bit = 0; bit < Zassetsu::Count; ++bit)
                seen[static_cast<std::size_t>(bit)] += (entry.zassetsu >> bit) & 1u;
            if (entry.zassetsu & Zassetsu::DoyoUshi) {
                const int at = static_cast<int>(day.toJulianDay());
                // 丑 comes back every twelfth day; a 土用 holds one or two.
                QVERIFY2(at - previousUshi >= 12, qPrintable(day.toString(Qt::ISODate)));
                QCOMPARE((day.toJulianDay() + 1) % 12, 1);
                previousUshi = at;
            }
        }
        const QString where = QString::number(year);
        for (const int once : { 0, 3, 4, 5, 6, 7 })
            QVERIFY2(seen[static_cast<std::size_t>(once)] == 1, qPrintable(where + ' ' + zassetsuText(1u << once)));
        QVERIFY2(seen[1] == 2 && seen[2] == 2, qPrintable(where));
        QVERIFY2(seen[8] == 4, qPrintable(where));
        QVERIFY2(seen[9] >= 4 && seen[9] <= 8, qPrintable(where));
    }
}

void TestKoyomi::moonPhaseDates_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("phase");
    const QList<std::pair<const char *, const char *>> days {
        { "2024-01-11", "新月" },
        { "2024-01-18", "上弦" },
        { "2024-01-26", "満月" },
        { "2024-01-04", "下弦" },
        { "2024-09-18", "満月" },
        { "2025-06-11", "満月" },
        { "2025-10-07", "満月" },
        { "2025-10-06", "" },
    };
    for (const auto &[day, phase] : days)
        QTest::addRow("%s %s", day, phase) << date(day) << QString::fromUtf8(phase);
}

void TestKoyomi::moonPhaseDates()
{
    QFETCH(QDate, day);
    QFETCH(QString, phase);
    QCOMPARE(moonPhaseName(m_calendar.dayOf(day).moonPhase), phase);
}

// 新月, 上弦, 満月 and 下弦 follow one another through the whole span, six to
// nine days apart, and the new moons are the first days of the old months.
void TestKoyomi::moonPhasesInTurn()
{
    int previousPhase = -1;
    QDate previousDay;
    for (QDate day = m_calendar.firstDate(); day <= m_calendar.lastDate(); day = day.addDays(1)) {
        const KoyomiDay entry = m_calendar.dayOf(day);
        QCOMPARE(entry.moonPhase == 0, entry.day == 1);
        if (entry.moonPhase < 0)
            continue;
        if (previousPhase >= 0) {
            QVERIFY2(entry.moonPhase == (previousPhase + 1) % 4, qPrintable(day.toString(Qt::ISODate)));
            const qint64 gap = previousDay.daysTo(day);
            QVERIFY2(gap >= 6 && gap <= 9, qPrintable(day.toString(Qt::ISODate)));
        }
        previousPhase = entry.moonPhase;
        previousDay = day;
    }
    QVERIFY(previousPhase >= 0);
}

void TestKoyomi::momentsOnJapanDates_data()
{
    QTest::addColumn<QString>("moment"); // in Japan
    QTest::addColumn<QDate>("day");
    QTest::newRow("a minute before midnight") << "2030-06-10 23:59" << date("2030-06-10");
    QTest::newRow("at midnight") << "2030-06-11 00:00" << date("2030-06-11");
}

// A moment falls on its date in Japan, for the quarter moons and the Sun's
// longitudes of the 雑節 alike.
void TestKoyomi::momentsOnJapanDates()
{
    QFETCH(QString, moment);
    QFETCH(QDate, day);
    const qint64 at = japanSeconds(moment.toLatin1().constData());
    // The built-in months, with a made-up full moon and 入梅 at the moment.
    const std::array<qint64, 3> quarters { at - 3 * 86400, at, at + 7 * 86400 };
    const std::array<qint64, 1> sun { at };
    const std::array<int, 1> degrees { 80 };
    MomentTable table = builtInMoments();
    table.quarterMoons = quarters;
    table.zassetsuSolar = sun;
    table.zassetsuSolarDegrees = degrees;
    const KoyomiCalendar calendar(table);
    for (const QDate &near : { day.addDays(-1), day, day.addDays(1) }) {
        const KoyomiDay entry = calendar.dayOf(near);
        QCOMPARE(moonPhaseName(entry.moonPhase) == "満月", near == day);
        QCOMPARE(zassetsuText(entry.zassetsu) == "入梅", near == day);
    }
}

QTEST_GUILESS_MAIN(TestKoyomi)
#include "tst_koyomi.moc"
