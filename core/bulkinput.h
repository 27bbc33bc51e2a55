// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <array>

class CalendarModel;
struct CalendarEdit;

// What the bulk holiday input window has chosen, read from its controls.
struct BulkInputChoice
{
    // With no action chosen the days become working days.
    enum class Action { NotChosen, Holiday, WorkingDay, Memo };

    bool everyWeek = true;
    // Index 1 to 4 is the week of the month; index 0 is unused.
    std::array<bool, 5> weeks {};
    // Index 0 Sunday to 6 Saturday.
    std::array<bool, 7> weekdays { true, false, false, false, false, false, true };
    Action action = Action::NotChosen;
    // 1 or 2.
    int memoLine = 1;
    QString memoText;
};

namespace BulkInput {
// Captions the window shows and the question repeats.
QString weekCaption(int week);
QString weekdayCaption(int weekday);
QString memoLineCaption(int memoLine);

bool okEnabled(const BulkInputChoice &choice);
QString question(const BulkInputChoice &choice);

// The week of its month a date is in: days 1 to 7 are week 1, ... 29 to 31 week 5.
int weekOfMonth(int dayOfMonth);
// Changes every matching day from firstCellDate to the period's last day;
// returns how many days matched.
int apply(CalendarModel &model, const BulkInputChoice &choice);
// The change of OK, for the history: bulkInputText() and apply().
CalendarEdit edit(const BulkInputChoice &choice);
} // namespace BulkInput
