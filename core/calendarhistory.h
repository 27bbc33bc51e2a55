// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarmodel.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>

// What one step did to the calendar: the dates of the day cells and the
// indexes of the month records it changed, and how.
struct CalendarChange
{
    enum class Kind { Done, Undone, Redone };

    Kind kind = Kind::Done;
    // The step's name, "2027/5/3 の変更".
    QString text;
    QList<QDate> dates;
    QList<int> months;
};

// A change of the calendar as a value: what a window hands over, and the
// history runs as one step.
struct CalendarEdit
{
    // The step's name.
    QString text;
    std::function<void(CalendarModel &model)> change;
};

// How a window asks for an edit; false when nothing changed or another change
// is running.
using ApplyEdit = std::function<bool(const CalendarEdit &edit)>;

// The undo history of the day table and the month records. Every change of
// the calendar goes through record(), and every change, undo and redo is
// announced by calendarChanged(), so whatever follows the data (the month
// view, a recovery copy) has one place to listen.
class CalendarHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int StepLimit = 100;

    explicit CalendarHistory(CalendarModel &model, QObject *parent = nullptr);
    ~CalendarHistory() override;

    // Runs `change` on the model as one step named `text`. A change that
    // leaves the calendar as it was makes no step. While another change runs
    // (a long command lets events through) nothing runs and false is returned.
    bool record(const QString &text, const std::function<void()> &change);
    bool isRecording() const { return m_recording; }
    bool apply(const CalendarEdit &edit);

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    // Steps kept for undo.
    int undoCount() const;
    void undo();
    void redo();
    // Forgets every step (the calendar stays as it is).
    void clear();

signals:
    void calendarChanged(const CalendarChange &change);
    // Whether an undo or a redo can be made now changed.
    void availabilityChanged();

private:
    friend class CalendarStep;
    void announce(const CalendarChange &change);

    CalendarModel &m_model;
    QUndoStack m_stack;
    bool m_recording = false;
};

// Names of the steps.
QString dayChangeText(const QDate &date);
QString dayMemoChangeText(const QDate &date);
QString monthRecordChangeText(const QDate &month);
QString generalHolidayFillText();
QString bulkInputText();
// Status bar texts after an undo and a redo of a step.
QString undoneStatusText(const QString &stepText);
QString redoneStatusText(const QString &stepText);

// The edits of single days and months. An edit of a date without a cell, or
// of a month outside the calendar, changes nothing.
CalendarEdit toggleDayEdit(const QDate &date);
CalendarEdit dayMemoEdit(const QDate &date, const QString &memo1, const QString &memo2);
CalendarEdit monthRecordEdit(const CalendarPeriod &period, int monthIndex, const MonthRecord &record);

// The same edits, as steps; the model is only read, to tell an edit that
// has no cell or month.
// Switches a day between holiday and working day; false when the date has no cell.
bool toggleDay(CalendarHistory &history, const CalendarModel &model, const QDate &date);
bool setDayMemo(CalendarHistory &history, const CalendarModel &model, const QDate &date, const QString &memo1,
    const QString &memo2);
bool setMonthRecord(CalendarHistory &history, const CalendarModel &model, int monthIndex, const MonthRecord &record);
