#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Japan's national holidays from the law's own rules, without the rule file.

    python3 tests/data/national_holidays.py 2024 2046 > tests/data/national_holidays_2024_2046.txt

Fixed days, the "Happy Monday" days, the equinox days from the astronomical
formula that gives the published days, substitute holidays (a holiday on a
Sunday moves to the next day that is no holiday) and the rest day between two
holidays. The law as it stands for the years asked (from 2022 on).
"""
import datetime
import sys


def equinox_day(year, spring):
    base = 20.8431 if spring else 23.2488
    return int(base + 0.242194 * (year - 1980) - int((year - 1980) / 4))


def nth_monday(year, month, n):
    first = datetime.date(year, month, 1)
    return first + datetime.timedelta(days=(0 - first.weekday()) % 7 + 7 * (n - 1))


def national_holidays(year):
    day = lambda month, d: datetime.date(year, month, d)
    return {
        day(1, 1): "元日",
        nth_monday(year, 1, 2): "成人の日",
        day(2, 11): "建国記念の日",
        day(2, 23): "天皇誕生日",
        day(3, equinox_day(year, True)): "春分の日",
        day(4, 29): "昭和の日",
        day(5, 3): "憲法記念日",
        day(5, 4): "みどりの日",
        day(5, 5): "こどもの日",
        nth_monday(year, 7, 3): "海の日",
        day(8, 11): "山の日",
        nth_monday(year, 9, 3): "敬老の日",
        day(9, equinox_day(year, False)): "秋分の日",
        nth_monday(year, 10, 2): "スポーツの日",
        day(11, 3): "文化の日",
        day(11, 23): "勤労感謝の日",
    }


def holidays(first_year, last_year):
    one_day = datetime.timedelta(days=1)
    national = {}
    for year in range(first_year - 1, last_year + 2):
        national.update(national_holidays(year))
    result = dict(national)
    for d in national:
        if d.weekday() == 6:
            substitute = d + one_day
            while substitute in national:
                substitute += one_day
            result[substitute] = "振替休日"
    for d in national:
        between = d + one_day
        if d + 2 * one_day in national and between not in national:
            result.setdefault(between, "国民の休日")
    return {d: name for d, name in result.items() if first_year <= d.year <= last_year}


if __name__ == "__main__":
    first, last = int(sys.argv[1]), int(sys.argv[2])
    days = holidays(first, last)
    sys.stdout.write("".join(f"{d.isoformat()}\t{days[d]}\n" for d in sorted(days)))
