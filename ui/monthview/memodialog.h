// SPDX-License-Identifier: MIT
#pragma once

#include "core/calendarhistory.h"

#include <QDate>
#include <QDialog>
#include <QMargins>
#include <QSize>

#include <functional>
#include <optional>

class CalendarModel;
class FramePlacement;
class QLineEdit;

// The window title for a day: "メモの入力（1999年10月5日）".
QString memoDialogCaption(const QDate &day);

// PIKOMEMO: edits the two memo lines of the day under the month view's
// current cell, placed below that cell.
class MemoDialog : public QDialog
{
public:
    // day is the month view's current day; cellPanel is that cell's panel in
    // the main window. OK hands the two lines to applyEdit.
    MemoDialog(const CalendarModel &model, const QDate &day, QWidget *cellPanel, ApplyEdit applyEdit,
        QWidget *parent = nullptr);

    QDate day() const { return m_day; }
    // Client area in twips.
    static QSize sizeTwips() { return QSize(4605, 915); }

protected:
    void showEvent(QShowEvent *event) override;
    // The window manager's frame around the window, once it is known.
    virtual std::optional<QMargins> knownFrameMargins() const;

private:
    void placeBelowCell(const QMargins &frameMargins);
    void store();

    QWidget *m_cellPanel;
    QDate m_day;
    ApplyEdit m_applyEdit;
    QLineEdit *m_line1;
    QLineEdit *m_line2;
    FramePlacement *m_placement;
};
