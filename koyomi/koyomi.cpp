// SPDX-License-Identifier: MIT
#include "koyomi/koyomi.h"

#include "koyomi/moments.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>

namespace {
constexpr qint64 japanOffsetSeconds = 9 * 3600;
constexpr qint64 secondsPerDay = 86400;
const qint64 unixEpochJulianDay = QDate(1970, 1, 1).toJulianDay();
// The winter solstice, 270 degrees, is term 18 of a year counted from the
// spring equinox.
constexpr int winterSolsticeTerm = 18;

int japanDay(qint64 seconds)
{
    const qint64 local = seconds + japanOffsetSeconds;
    return static_cast<int>(local >= 0 ? local / secondsPerDay : (local - secondsPerDay + 1) / secondsPerDay);
}

int dayNumber(QDate date)
{
    return static_cast<int>(date.toJulianDay() - unixEpochJulianDay);
}

int floorMod(int value, int divisor)
{
    const int rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}
} // namespace

MomentTable builtInMoments()
{
    using namespace koyomi::moments;
    return { std::span<const qint64>(newMoonSeconds, static_cast<std::size_t>(newMoonCount)),
        std::span<const qint64>(solarTermSeconds, static_cast<std::size_t>(solarTermCount)), firstSolarTermNumber,
        std::span<const qint64>(quarterMoonSeconds, static_cast<std::size_t>(quarterMoonCount)),
        std::span<const qint64>(zassetsuSolarSeconds, static_cast<std::size_t>(zassetsuSolarCount)),
        std::span<const int>(zassetsuSolarDegrees, static_cast<std::size_t>(zassetsuSolarCount)) };
}

KoyomiCalendar::KoyomiCalendar(MomentTable moments, QDate firstDate, QDate lastDate)
    : m_moments(moments), m_firstDate(firstDate), m_lastDate(lastDate)
{
    m_newMoonDays.reserve(moments.newMoons.size());
    for (const qint64 seconds : moments.newMoons)
        m_newMoonDays.push_back(japanDay(seconds));
    m_solarTermDays.reserve(moments.solarTerms.size());
    for (const qint64 seconds : moments.solarTerms)
        m_solarTermDays.push_back(japanDay(seconds));
    for (const qint64 seconds : moments.quarterMoons)
        m_quarterMoonDays.push_back(japanDay(seconds));
    for (const qint64 seconds : moments.zassetsuSolar)
        m_zassetsuSolarDays.push_back(japanDay(seconds));
}

KoyomiDay KoyomiCalendar::dayOf(QDate date) const
{
    if (!date.isValid() || date < m_firstDate || date > m_lastDate)
        return {};
    const auto table = yearTable(date.year());
    return (*table)[static_cast<std::size_t>(date.dayOfYear() - 1)];
}

std::shared_ptr<const KoyomiCalendar::YearTable> KoyomiCalendar::yearTable(int year) const
{
    QMutexLocker lock(&m_mutex);
    auto found = m_years.constFind(year);
    if (found != m_years.constEnd())
        return *found;
    auto table = computeYear(year);
    m_years.insert(year, table);
    return table;
}

std::optional<int> KoyomiCalendar::winterSolsticeDay(int year) const
{
    const int number = 24 * (year - 1900) + winterSolsticeTerm;
    const int index = number - m_moments.firstSolarTermNumber;
    if (index < 0 || index >= static_cast<int>(m_solarTermDays.size()))
        return std::nullopt;
    return m_solarTermDays[static_cast<std::size_t>(index)];
}

// The index of the month that holds `day`, or -1 before the first new moon.
int KoyomiCalendar::monthContaining(int day) const
{
    const auto after = std::upper_bound(m_newMoonDays.begin(), m_newMoonDays.end(), day);
    return static_cast<int>(after - m_newMoonDays.begin()) - 1;
}

bool KoyomiCalendar::holdsPrincipalTerm(int monthIndex) const
{
    const int first = m_newMoonDays[static_cast<std::size_t>(monthIndex)];
    const int next = m_newMoonDays[static_cast<std::size_t>(monthIndex) + 1];
    const auto from = std::lower_bound(m_solarTermDays.begin(), m_solarTermDays.end(), first);
    for (auto term = from; term != m_solarTermDays.end() && *term < next; ++term) {
        const int number = static_cast<int>(term - m_solarTermDays.begin()) + m_moments.firstSolarTermNumber;
        // The principal terms lie at whole multiples of 30 degrees.
        if (floorMod(number, 2) == 0)
            return true;
    }
    return false;
}

// The months from the one holding the winter solstice of `solsticeYear` (the
// 11th) up to, not including, the one holding the next solstice.
std::vector<KoyomiCalendar::Month> KoyomiCalendar::numberedMonths(int solsticeYear) const
{
    const std::optional<int> solstice = winterSolsticeDay(solsticeYear);
    const std::optional<int> nextSolstice = winterSolsticeDay(solsticeYear + 1);
    if (!solstice || !nextSolstice)
        return {};
    const int first = monthContaining(*solstice);
    const int next = monthContaining(*nextSolstice);
    if (first < 0 || next + 1 >= static_cast<int>(m_newMoonDays.size()))
        return {};
    const bool hasLeapMonth = next - first == 13;
    bool leapGiven = false;
    std::vector<Month> months;
    for (int index = first; index < next; ++index) {
        Month month;
        month.firstDay = m_newMoonDays[static_cast<std::size_t>(index)];
        if (index == first) {
            month.number = 11;
        } else if (hasLeapMonth && !leapGiven && !holdsPrincipalTerm(index)) {
            month.number = months.back().number;
            month.leap = true;
            leapGiven = true;
        } else {
            month.number = months.back().number % 12 + 1;
        }
        months.push_back(month);
    }
    months.push_back({ m_newMoonDays[static_cast<std::size_t>(next)], 0, false }); // the end of the last one
    return months;
}

std::shared_ptr<const KoyomiCalendar::YearTable> KoyomiCalendar::computeYear(int year) const
{
    const QDate january1(year, 1, 1);
    const int firstDay = dayNumber(january1);
    const int dayCount = january1.daysInYear();
    auto table = std::make_shared<YearTable>(static_cast<std::size_t>(dayCount));

    // The year runs through the months numbered from last year's solstice and
    // from this year's.
    std::vector<Month> months = numberedMonths(year - 1);
    const std::vector<Month> later = numberedMonths(year);
    if (months.empty() || later.empty())
        return table;
    months.pop_back();
    months.insert(months.end(), later.begin(), later.end());

    auto month = months.begin();
    for (int offset = 0; offset < dayCount; ++offset) {
        const int day = firstDay + offset;
        while (month + 1 != months.end() && (month + 1)->firstDay <= day)
            ++month;
        if (month + 1 == months.end() || day < month->firstDay)
            continue;
        KoyomiDay &entry = (*table)[static_cast<std::size_t>(offset)];
        entry.known = true;
        entry.month = month->number;
        entry.leapMonth = month->leap;
        entry.day = day - month->firstDay + 1;
        entry.rokuyo = (entry.month + entry.day) % 6;
    }

    const auto from = std::lower_bound(m_solarTermDays.begin(), m_solarTermDays.end(), firstDay);
    for (auto term = from; term != m_solarTermDays.end() && *term < firstDay + dayCount; ++term) {
        const int number = static_cast<int>(term - m_solarTermDays.begin()) + m_moments.firstSolarTermNumber;
        KoyomiDay &entry = (*table)[static_cast<std::size_t>(*term - firstDay)];
        if (entry.known)
            entry.solarTerm = floorMod(number, 24);
    }
    markZassetsu(*table, firstDay);
    markMoonPhases(*table, firstDay);
    return table;
}

std::optional<int> KoyomiCalendar::termDayFrom(int day, int term) const
{
    for (auto at = std::lower_bound(m_solarTermDays.begin(), m_solarTermDays.end(), day); at != m_solarTermDays.end();
         ++at) {
        const int number = static_cast<int>(at - m_solarTermDays.begin()) + m_moments.firstSolarTermNumber;
        if (floorMod(number, 24) == term)
            return *at;
    }
    return std::nullopt;
}

void KoyomiCalendar::markZassetsu(YearTable &table, int firstDay) const
{
    const int dayCount = static_cast<int>(table.size());
    const auto mark = [&](int day, unsigned bit) {
        if (day < firstDay || day >= firstDay + dayCount)
            return;
        KoyomiDay &entry = table[static_cast<std::size_t>(day - firstDay)];
        if (entry.known)
            entry.zassetsu |= bit;
    };
    constexpr int risshun = 21;
    constexpr int shunbun = 0;
    constexpr int shubun = 12;
    // 二百二十日 is the farthest from the 立春 it counts from.
    const auto from = std::lower_bound(m_solarTermDays.begin(), m_solarTermDays.end(), firstDay - 220);
    for (auto term = from; term != m_solarTermDays.end() && *term < firstDay + dayCount + 3; ++term) {
        const int number
            = floorMod(static_cast<int>(term - m_solarTermDays.begin()) + m_moments.firstSolarTermNumber, 24);
        const int day = *term;
        if (number == risshun) {
            // 立春 is the first day of the count.
            mark(day - 1, Zassetsu::Setsubun);
            mark(day + 87, Zassetsu::Hachijuhachiya);
            mark(day + 209, Zassetsu::Nihyakutoka);
            mark(day + 219, Zassetsu::Nihyakuhatsuka);
        } else if (number == shunbun || number == shubun) {
            mark(day - 3, Zassetsu::HiganIri);
            mark(day + 3, Zassetsu::HiganAke);
        }
    }

    for (std::size_t i = 0; i < m_zassetsuSolarDays.size(); ++i) {
        const int day = m_zassetsuSolarDays[i];
        // A 土用 lasts about eighteen days.
        if (day < firstDay - 20 || day >= firstDay + dayCount)
            continue;
        const int degrees = m_moments.zassetsuSolarDegrees[i];
        if (degrees == 80) {
            mark(day, Zassetsu::Nyubai);
        } else if (degrees == 100) {
            mark(day, Zassetsu::Hangesho);
        } else {
            mark(day, Zassetsu::DoyoIri);
            // The 土用 runs up to the next 立春, 立夏, 立秋 or 立冬, 18 degrees on.
            const std::optional<int> end = termDayFrom(day, (degrees + 18) / 15 % 24);
            for (int d = day; end && d < *end; ++d) {
                constexpr int ushi = 1;
                if (floorMod(static_cast<int>(d + unixEpochJulianDay + 1), 12) == ushi)
                    mark(d, Zassetsu::DoyoUshi);
            }
        }
    }
}

void KoyomiCalendar::markMoonPhases(YearTable &table, int firstDay) const
{
    const int dayCount = static_cast<int>(table.size());
    const auto mark = [&](int day, int phase) {
        if (day < firstDay || day >= firstDay + dayCount)
            return;
        KoyomiDay &entry = table[static_cast<std::size_t>(day - firstDay)];
        if (entry.known)
            entry.moonPhase = phase;
    };
    for (auto day = std::lower_bound(m_newMoonDays.begin(), m_newMoonDays.end(), firstDay);
         day != m_newMoonDays.end() && *day < firstDay + dayCount; ++day)
        mark(*day, 0);
    for (std::size_t i = 0; i < m_quarterMoonDays.size(); ++i)
        mark(m_quarterMoonDays[i], 1 + static_cast<int>(i % 3));
}

QString rokuyoName(int rokuyo)
{
    static const std::array<QString, 6> names { QStringLiteral("大安"), QStringLiteral("赤口"), QStringLiteral("先勝"),
        QStringLiteral("友引"), QStringLiteral("先負"), QStringLiteral("仏滅") };
    return rokuyo >= 0 && rokuyo < 6 ? names[static_cast<std::size_t>(rokuyo)] : QString();
}

QString solarTermName(int solarTerm)
{
    static const std::array<QString, 24> names { QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("穀雨"),
        QStringLiteral("立夏"), QStringLiteral("小満"), QStringLiteral("芒種"), QStringLiteral("夏至"),
        QStringLiteral("小暑"), QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("処暑"),
        QStringLiteral("白露"), QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"),
        QStringLiteral("立冬"), QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至"),
        QStringLiteral("小寒"), QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"),
        QStringLiteral("啓蟄") };
    return solarTerm >= 0 && solarTerm < 24 ? names[static_cast<std::size_t>(solarTerm)] : QString();
}

QString kyurekiText(const KoyomiDay &day)
{
    if (!day.known)
        return QStringLiteral("-");
    return (day.leapMonth ? QStringLiteral("閏") : QString()) + QString::number(day.month) + u'月'
        + QString::number(day.day) + u'日';
}

QString zassetsuText(unsigned zassetsu)
{
    static const std::array<QString, Zassetsu::Count> names { QStringLiteral("節分"), QStringLiteral("彼岸入り"),
        QStringLiteral("彼岸明け"), QStringLiteral("八十八夜"), QStringLiteral("二百十日"),
        QStringLiteral("二百二十日"), QStringLiteral("入梅"), QStringLiteral("半夏生"), QStringLiteral("土用入り"),
        QStringLiteral("土用の丑") };
    QString text;
    for (int bit = 0; bit < Zassetsu::Count; ++bit) {
        if (!(zassetsu & (1u << bit)))
            continue;
        if (!text.isEmpty())
            text += u'・';
        text += names[static_cast<std::size_t>(bit)];
    }
    return text;
}

QString moonPhaseName(int moonPhase)
{
    static const std::array<QString, 4> names { QStringLiteral("新月"), QStringLiteral("上弦"), QStringLiteral("満月"),
        QStringLiteral("下弦") };
    return moonPhase >= 0 && moonPhase < 4 ? names[static_cast<std::size_t>(moonPhase)] : QString();
}

QString shortKyurekiText(const KoyomiDay &day)
{
    if (!day.known)
        return {};
    return (day.leapMonth ? QStringLiteral("閏") : QString()) + QString::number(day.month) + u'/'
        + QString::number(day.day);
}
