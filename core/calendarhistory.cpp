// SPDX-License-Identifier: MIT
#include "core/calendarhistory.h"

#include <QUndoCommand>

#include <array>
#include <utility>
#include <vector>

namespace {
struct DayCellChange
{
    int index;
    DayCell before;
    DayCell after;
};

struct MonthRecordChange
{
    int index;
    MonthRecord before;
    MonthRecord after;
};

struct Snapshot
{
    std::array<DayCell, CalendarModel::DayCount> cells;
    std::array<MonthRecord, CalendarModel::MonthCount> months;

    explicit Snapshot(const CalendarModel &model)
    {
        for (int i = 0; i < CalendarModel::DayCount; ++i)
            cells[static_cast<size_t>(i)] = model.cell(i);
        for (int i = 0; i < CalendarModel::MonthCount; ++i)
            months[static_cast<size_t>(i)] = model.month(i);
    }
};
} // namespace

// One step: the cells and records it changed, before and after. Only what
// changed is kept, so a hundred fills of the whole year cost little.
class CalendarStep : public QUndoCommand
{
public:
    CalendarStep(CalendarHistory &history, const QString &text, std::vector<DayCellChange> days,
        std::vector<MonthRecordChange> months)
        : QUndoCommand(text), m_history(history), m_days(std::move(days)), m_months(std::move(months))
    {
    }

    void undo() override
    {
        for (const DayCellChange &change : m_days)
            m_history.m_model.cell(change.index) = change.before;
        for (const MonthRecordChange &change : m_months)
            m_history.m_model.month(change.index) = change.before;
        m_history.announce(changeOf(CalendarChange::Kind::Undone));
    }

    void redo() override
    {
        // The first redo is the push of a change that has been made already.
        if (m_done) {
            for (const DayCellChange &change : m_days)
                m_history.m_model.cell(change.index) = change.after;
            for (const MonthRecordChange &change : m_months)
                m_history.m_model.month(change.index) = change.after;
        }
        m_history.announce(changeOf(m_done ? CalendarChange::Kind::Redone : CalendarChange::Kind::Done));
        m_done = true;
    }

private:
    CalendarChange changeOf(CalendarChange::Kind kind) const
    {
        CalendarChange change;
        change.kind = kind;
        change.text = text();
        const QDate first = m_history.m_model.firstCellDate();
        for (const DayCellChange &day : m_days)
            change.dates << first.addDays(day.index);
        for (const MonthRecordChange &month : m_months)
            change.months << month.index;
        return change;
    }

    CalendarHistory &m_history;
    std::vector<DayCellChange> m_days;
    std::vector<MonthRecordChange> m_months;
    bool m_done = false;
};

CalendarHistory::CalendarHistory(CalendarModel &model, QObject *parent) : QObject(parent), m_model(model)
{
    m_stack.setUndoLimit(StepLimit);
    connect(&m_stack, &QUndoStack::canUndoChanged, this, &CalendarHistory::availabilityChanged);
    connect(&m_stack, &QUndoStack::canRedoChanged, this, &CalendarHistory::availabilityChanged);
}

CalendarHistory::~CalendarHistory() = default;

bool CalendarHistory::apply(const CalendarEdit &edit)
{
    if (!edit.change)
        return false;
    return record(edit.text, [this, &edit] { edit.change(m_model); });
}

bool CalendarHistory::record(const QString &text, const std::function<void()> &change)
{
    if (m_recording || !change)
        return false;
    m_recording = true;
    emit availabilityChanged();
    const Snapshot before(m_model);
    change();
    m_recording = false;

    std::vector<DayCellChange> days;
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        const DayCell &now = m_model.cell(i);
        if (!(now == before.cells[static_cast<size_t>(i)]))
            days.push_back({ i, before.cells[static_cast<size_t>(i)], now });
    }
    std::vector<MonthRecordChange> months;
    for (int i = 0; i < CalendarModel::MonthCount; ++i) {
        const MonthRecord &now = m_model.month(i);
        if (!(now == before.months[static_cast<size_t>(i)]))
            months.push_back({ i, before.months[static_cast<size_t>(i)], now });
    }
    if (days.empty() && months.empty()) {
        emit availabilityChanged();
        return false;
    }
    m_stack.push(new CalendarStep(*this, text, std::move(days), std::move(months)));
    emit availabilityChanged();
    return true;
}

bool CalendarHistory::canUndo() const
{
    return !m_recording && m_stack.canUndo();
}

bool CalendarHistory::canRedo() const
{
    return !m_recording && m_stack.canRedo();
}

QString CalendarHistory::undoText() const
{
    return m_stack.undoText();
}

QString CalendarHistory::redoText() const
{
    return m_stack.redoText();
}

int CalendarHistory::undoCount() const
{
    return m_stack.index();
}

void CalendarHistory::undo()
{
    if (canUndo())
        m_stack.undo();
}

void CalendarHistory::redo()
{
    if (canRedo())
        m_stack.redo();
}

void CalendarHistory::clear()
{
    m_stack.clear();
    emit availabilityChanged();
}

void CalendarHistory::announce(const CalendarChange &change)
{
    emit calendarChanged(change);
}

QString dayChangeText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3 の変更").arg(date.year()).arg(date.month()).arg(date.day());
}

QString dayMemoChangeText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3 のメモの入力").arg(date.year()).arg(date.month()).arg(date.day());
}

QString monthRecordChangeText(const QDate &month)
{
    return QStringLiteral("%1/%2 の画像とメモの設定").arg(month.year()).arg(month.month());
}

QString generalHolidayFillText()
{
    return QStringLiteral("一般的な休日のセット");
}

QString bulkInputText()
{
    return QStringLiteral("休日の一括入力");
}

QString undoneStatusText(const QString &stepText)
{
    return stepText + QStringLiteral("を元に戻しました。");
}

QString redoneStatusText(const QString &stepText)
{
    return stepText + QStringLiteral("をやり直しました。");
}

CalendarEdit toggleDayEdit(const QDate &date)
{
    return { dayChangeText(date), [date](CalendarModel &model) {
                if (DayCell *cell = model.cellAt(date))
                    cell->flag = cell->flag == 0 ? -1 : 0;
            } };
}

CalendarEdit dayMemoEdit(const QDate &date, const QString &memo1, const QString &memo2)
{
    return { dayMemoChangeText(date), [date, memo1, memo2](CalendarModel &model) {
                if (DayCell *cell = model.cellAt(date)) {
                    cell->memo1 = memo1;
                    cell->memo2 = memo2;
                }
            } };
}

CalendarEdit monthRecordEdit(const CalendarPeriod &period, int monthIndex, const MonthRecord &record)
{
    return { monthRecordChangeText(period.firstDay.addMonths(monthIndex)), [monthIndex, record](CalendarModel &model) {
                if (monthIndex >= 0 && monthIndex < CalendarModel::MonthCount)
                    model.month(monthIndex) = record;
            } };
}

bool toggleDay(CalendarHistory &history, const CalendarModel &model, const QDate &date)
{
    if (!model.cellAt(date))
        return false;
    return history.apply(toggleDayEdit(date));
}

bool setDayMemo(
    CalendarHistory &history, const CalendarModel &model, const QDate &date, const QString &memo1, const QString &memo2)
{
    if (!model.cellAt(date))
        return false;
    return history.apply(dayMemoEdit(date, memo1, memo2));
}

bool setMonthRecord(CalendarHistory &history, const CalendarModel &model, int monthIndex, const MonthRecord &record)
{
    if (monthIndex < 0 || monthIndex >= CalendarModel::MonthCount)
        return false;
    return history.apply(monthRecordEdit(model.period(), monthIndex, record));
}
