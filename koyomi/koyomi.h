// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// What the old calendar says about one day in Japan. Outside the dates the
// moments cover, `known` is false and nothing else is set.
struct KoyomiDay
{
    bool known = false;
    int month = 0; // 1 to 12
    bool leapMonth = false;
    int day = 0; // 1 to 30
    int rokuyo = -1; // 0 大安, 1 赤口, 2 先勝, 3 友引, 4 先負, 5 仏滅
    int solarTerm = -1; // 0 春分 to 23 啓蟄, -1 when no term falls on the day
    // The 雑節 of the day, one bit each in the order they are written (Zassetsu).
    unsigned zassetsu = 0;
    int moonPhase = -1; // 0 新月, 1 上弦, 2 満月, 3 下弦, -1 when none falls on the day

    bool operator==(const KoyomiDay &other) const = default;
};

// The 雑節 as bits of KoyomiDay::zassetsu, in the order a day with two
// writes them.
namespace Zassetsu {
enum : unsigned {
    Setsubun = 1u << 0, // 節分
    HiganIri = 1u << 1, // 彼岸入り
    HiganAke = 1u << 2, // 彼岸明け
    Hachijuhachiya = 1u << 3, // 八十八夜
    Nihyakutoka = 1u << 4, // 二百十日
    Nihyakuhatsuka = 1u << 5, // 二百二十日
    Nyubai = 1u << 6, // 入梅
    Hangesho = 1u << 7, // 半夏生
    DoyoIri = 1u << 8, // 土用入り
    DoyoUshi = 1u << 9, // 土用の丑
};
inline constexpr int Count = 10;
} // namespace Zassetsu

// New moons and solar terms in seconds of Universal Time since 1970, in
// order; solar term number n is the Sun at 15 × n degrees from the spring
// equinox of 1900. The quarter moons run first quarter, full moon, last
// quarter from the first new moon on; the 雑節's moments are the Sun at the
// longitude (degrees) of the same index. A test can make its own.
struct MomentTable
{
    std::span<const qint64> newMoons;
    std::span<const qint64> solarTerms;
    int firstSolarTermNumber = 0;
    std::span<const qint64> quarterMoons = {};
    std::span<const qint64> zassetsuSolar = {};
    std::span<const int> zassetsuSolarDegrees = {};
};

// The table computed at build time, from 1899-09 to 2201-02.
MomentTable builtInMoments();

class KoyomiCalendar
{
public:
    explicit KoyomiCalendar(MomentTable moments = builtInMoments(), QDate firstDate = QDate(1900, 1, 1),
        QDate lastDate = QDate(2199, 12, 31));

    // A year's days are worked out at the first question about that year and
    // kept.
    KoyomiDay dayOf(QDate date) const;

    QDate firstDate() const { return m_firstDate; }
    QDate lastDate() const { return m_lastDate; }

private:
    struct Month
    {
        int firstDay = 0; // days since 1970-01-01 in Japan
        int number = 0;
        bool leap = false;
    };
    using YearTable = std::vector<KoyomiDay>;

    std::shared_ptr<const YearTable> yearTable(int year) const;
    std::shared_ptr<const YearTable> computeYear(int year) const;
    std::vector<Month> numberedMonths(int solsticeYear) const;
    std::optional<int> winterSolsticeDay(int year) const;
    int monthContaining(int day) const;
    bool holdsPrincipalTerm(int monthIndex) const;

    MomentTable m_moments;
    QDate m_firstDate;
    QDate m_lastDate;
    void markZassetsu(YearTable &table, int firstDay) const;
    void markMoonPhases(YearTable &table, int firstDay) const;
    // The day of the first solar term of this number mod 24 on or after `day`.
    std::optional<int> termDayFrom(int day, int term) const;

    std::vector<int> m_newMoonDays;
    std::vector<int> m_quarterMoonDays;
    std::vector<int> m_solarTermDays;
    std::vector<int> m_zassetsuSolarDays;
    mutable QMutex m_mutex;
    mutable QHash<int, std::shared_ptr<const YearTable>> m_years;
};

QString rokuyoName(int rokuyo);
QString solarTermName(int solarTerm);
// "M月D日" or "閏M月D日"; "-" for a day that is not known.
QString kyurekiText(const KoyomiDay &day);
// "M/D" or "閏M/D", for the small line of a day cell.
QString shortKyurekiText(const KoyomiDay &day);
// The day's 雑節 joined by "・" ("土用入り・土用の丑"); empty for none.
QString zassetsuText(unsigned zassetsu);
// 新月, 上弦, 満月, 下弦; empty for -1.
QString moonPhaseName(int moonPhase);
