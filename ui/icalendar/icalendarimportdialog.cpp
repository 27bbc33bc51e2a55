// SPDX-License-Identifier: MIT
#include "ui/icalendar/icalendarimportdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString icsFilter = QStringLiteral("iCalendar (*.ics *.ical)");

QGroupBox *choiceGroup(const QString &title, const char *name, const QStringList &captions, int checked,
    QButtonGroup *buttons, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], box);
        button->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
        button->setChecked(i == checked);
        buttons->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}
} // namespace

IcsImportDialog::IcsImportDialog(const IcsImport::ReadResult &read, QWidget *parent, int memoLine)
    : QDialog(parent), m_occurrences(read.occurrences)
{
    setObjectName(QStringLiteral("PIKOICAL"));
    setWindowTitle(QStringLiteral("iCalendar の読み込み"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("EventList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({ QStringLiteral("日付"), QStringLiteral("予定") });
    QList<QTreeWidgetItem *> items;
    items.reserve(m_occurrences.size());
    for (const IcsImport::Occurrence &occurrence : std::as_const(m_occurrences)) {
        auto *item = new QTreeWidgetItem({ IcsImport::datesText(occurrence), occurrence.summary });
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        items << item;
    }
    m_list->addTopLevelItems(items);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto *counts = new QLabel(IcsImport::countsText(read), this);
    counts->setObjectName(QStringLiteral("Counts"));
    counts->setWordWrap(true);

    m_memoLine = new QButtonGroup(this);
    m_existing = new QButtonGroup(this);
    const IcsImport::Options defaults;
    QGroupBox *line = choiceGroup(QStringLiteral("入れるメモ"), "MemoLine",
        { QStringLiteral("メモ1"), QStringLiteral("メモ2") }, memoLine == 1 ? 0 : 1, m_memoLine, this);
    QGroupBox *existing = choiceGroup(QStringLiteral("メモがすでにあるとき"), "Existing",
        { QStringLiteral("残す"), QStringLiteral("置き換える"), QStringLiteral("後ろに「・」で続ける") },
        int(defaults.existing), m_existing, this);
    m_markHolidays = new QCheckBox(QStringLiteral("休日にする"), this);
    m_markHolidays->setObjectName(QStringLiteral("MarkHolidays"));
    m_markHolidays->setChecked(defaults.markHolidays);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *choices = new QHBoxLayout;
    choices->addWidget(line);
    choices->addWidget(existing);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(counts);
    layout->addLayout(choices);
    layout->addWidget(m_markHolidays);
    layout->addWidget(buttons);
    resize(560, 480);
}

QList<IcsImport::Occurrence> IcsImportDialog::chosenOccurrences() const
{
    QList<IcsImport::Occurrence> chosen;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen << m_occurrences.at(i);
    }
    return chosen;
}

IcsImport::Options IcsImportDialog::options() const
{
    IcsImport::Options options;
    options.memoLine = m_memoLine->checkedId() + 1;
    options.existing = static_cast<IcsImport::Existing>(m_existing->checkedId());
    options.markHolidays = m_markHolidays->isChecked();
    return options;
}

QString chooseIcsFileToImport(QWidget *parent, const QString &folder)
{
    QFileDialog dialog(parent, QStringLiteral("iCalendar の読み込み"), folder, icsFilter);
    dialog.setObjectName(QStringLiteral("IcsOpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString chooseIcsFileToExport(QWidget *parent, const QString &suggested)
{
    QFileDialog dialog(parent, QStringLiteral("iCalendar に書き出し"), suggested, icsFilter);
    dialog.setObjectName(QStringLiteral("IcsSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ics"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
