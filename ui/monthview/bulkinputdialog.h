// SPDX-License-Identifier: MIT
#pragma once

#include "core/bulkinput.h"
#include "core/calendarhistory.h"

#include <QDialog>

#include <array>
#include <functional>

class Messenger;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// PIKOAUTO: marks chosen weekdays of every week, or of chosen weeks of each
// month, as holidays or working days, or sets one of their memo lines.
class BulkInputDialog : public QDialog
{
public:
    // OK hands its change to applyEdit.
    BulkInputDialog(Messenger &messenger, ApplyEdit applyEdit, std::function<void()> refreshView,
        std::function<void(int contextNumber)> openHelp, QWidget *parent = nullptr);

    // The controls' current choice.
    BulkInputChoice choice() const;

    // Client area in twips.
    static QSize sizeTwips() { return QSize(4215, 4680); }
    static QPoint screenPositionTwips() { return QPoint(1920, 1710); }

private:
    void createWeekControls();
    void createActionControls();
    void createButtons();
    void weekModeClicked();
    void actionClicked(int index);
    void memoLineClicked(int index);
    void updateOkButton();
    void okClicked();

    Messenger &m_messenger;
    ApplyEdit m_applyEdit;
    std::function<void()> m_refreshView;
    std::function<void(int)> m_openHelp;

    std::array<QRadioButton *, 2> m_weekMode {};
    std::array<QCheckBox *, 5> m_weeks {};
    std::array<QCheckBox *, 7> m_weekdays {};
    std::array<QRadioButton *, 3> m_actions {};
    std::array<QRadioButton *, 2> m_memoLines {};
    QButtonGroup *m_actionGroup = nullptr;
    QWidget *m_memoFrame = nullptr;
    QLabel *m_memoLabel = nullptr;
    QLineEdit *m_memoText = nullptr;
    QPushButton *m_ok = nullptr;
};
