// SPDX-License-Identifier: MIT
#pragma once

#include "ical/icalendarimport.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QTreeWidget;

// The events of an iCalendar file that fall in the period, each with a
// tick, and how they go into the memos. OK hands back the ticked ones.
class IcsImportDialog : public QDialog
{
    Q_OBJECT

public:
    // memoLine: the memo line ticked at first (1 or 2).
    explicit IcsImportDialog(
        const IcsImport::ReadResult &read, QWidget *parent = nullptr, int memoLine = IcsImport::Options().memoLine);

    QList<IcsImport::Occurrence> chosenOccurrences() const;
    IcsImport::Options options() const;

private:
    QList<IcsImport::Occurrence> m_occurrences;
    QTreeWidget *m_list = nullptr;
    QButtonGroup *m_memoLine = nullptr;
    QButtonGroup *m_existing = nullptr;
    QCheckBox *m_markHolidays = nullptr;
};

// The file dialogs of the two menu commands; an empty text when cancelled.
QString chooseIcsFileToImport(QWidget *parent, const QString &folder);
QString chooseIcsFileToExport(QWidget *parent, const QString &suggested);
