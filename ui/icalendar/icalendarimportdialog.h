// SPDX-License-Identifier: MIT
#pragma once

#include "ical/icalendarimport.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QTreeWidget;

// The events of an iCalendar file that fall in the period, each with a
// tick, and how they go into the memos; the events that could not be read,
// each with its line and why. OK hands back the ticked ones. The counts
// under the list say what the ticked ones would do to `model`.
class IcsImportDialog : public QDialog
{
    Q_OBJECT

public:
    // memoLine: the memo line ticked at first (1 or 2).
    IcsImportDialog(const IcsImport::ReadResult &read, const CalendarModel &model, QWidget *parent = nullptr,
        int memoLine = IcsImport::Options().memoLine);

    QList<IcsImport::Occurrence> chosenOccurrences() const;
    IcsImport::Options options() const;

private:
    QWidget *makeList();
    QWidget *makeSkippedList(const IcsImport::ReadResult &read);
    void tickAll(bool ticked);
    void updateCounts();

    const CalendarModel &m_model;
    QList<IcsImport::Occurrence> m_occurrences;
    QString m_readCounts;
    QTreeWidget *m_list = nullptr;
    QLabel *m_counts = nullptr;
    QButtonGroup *m_memoLine = nullptr;
    QButtonGroup *m_existing = nullptr;
    QCheckBox *m_markHolidays = nullptr;
};

// The file dialogs of the two menu commands; an empty text when cancelled.
QString chooseIcsFileToImport(QWidget *parent, const QString &folder);
QString chooseIcsFileToExport(QWidget *parent, const QString &suggested);
