// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QDialog>
#include <QMargins>
#include <QSize>

#include <functional>
#include <optional>

class CalendarModel;
class FramePlacement;
class QLabel;
class QLineEdit;
class SettingsStore;
struct DayCell;

// The window title for a day: "メモの入力（1999年10月5日）".
QString memoDialogCaption(const QDate &day);

// PIKOMEMO: edits the two memo lines of the day under the month view's
// current cell, placed below that cell.
class MemoDialog : public QDialog
{
public:
    // day = model.gridStartDate + model.currentCell; cellPanel is that cell's
    // panel in the main window, memo1Label and memo2Label its memo labels.
    MemoDialog(CalendarModel &model, const SettingsStore &settings, QWidget *cellPanel, QLabel *memo1Label,
        QLabel *memo2Label, QWidget *parent = nullptr);

    QDate day() const { return m_day; }
    // What OK does with the two lines instead of writing them into the day's
    // cell and the cell's labels itself.
    void setStoreLines(std::function<void(const QString &memo1, const QString &memo2)> storeLines)
    {
        m_storeLines = std::move(storeLines);
    }
    // Client area in twips.
    static QSize sizeTwips() { return QSize(4605, 915); }

protected:
    void showEvent(QShowEvent *event) override;
    // The window manager's frame around the window, once it is known.
    virtual std::optional<QMargins> knownFrameMargins() const;

private:
    void placeBelowCell(const QMargins &frameMargins);
    void store();

    const SettingsStore &m_settings;
    QWidget *m_cellPanel;
    DayCell *m_cell;
    QDate m_day;
    QLabel *m_memo1Label;
    QLabel *m_memo2Label;
    QLineEdit *m_line1;
    QLineEdit *m_line2;
    FramePlacement *m_placement;
    std::function<void(const QString &, const QString &)> m_storeLines;
};
