// SPDX-License-Identifier: MIT
#include "ui/icalendar/icalendarimportdialog.h"

#include "ui/common/filedialogshape.h"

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
#include <QSignalBlocker>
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

IcsImportDialog::IcsImportDialog(
    const IcsImport::ReadResult &read, const CalendarModel &model, QWidget *parent, int memoLine)
    : QDialog(parent), m_model(model), m_occurrences(read.occurrences), m_readCounts(IcsImport::countsText(read))
{
    setObjectName(QStringLiteral("PIKOICAL"));
    setWindowTitle(QStringLiteral("iCalendar の読み込み"));

    auto *layout = new QVBoxLayout(this);
    if (read.readAsCp932) {
        auto *encoding = new QLabel(IcsImport::encodingText(read), this);
        encoding->setObjectName(QStringLiteral("Encoding"));
        layout->addWidget(encoding);
    }
    layout->addWidget(makeList(), 1);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("Counts"));
    m_counts->setWordWrap(true);
    layout->addWidget(m_counts);
    if (!read.skipped.isEmpty())
        layout->addWidget(makeSkippedList(read));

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
    connect(m_memoLine, &QButtonGroup::idClicked, this, &IcsImportDialog::updateCounts);
    connect(m_existing, &QButtonGroup::idClicked, this, &IcsImportDialog::updateCounts);
    connect(m_markHolidays, &QCheckBox::toggled, this, &IcsImportDialog::updateCounts);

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
    layout->addLayout(choices);
    layout->addWidget(m_markHolidays);
    layout->addWidget(buttons);
    resize(600, read.skipped.isEmpty() ? 520 : 640);
    updateCounts();
}

QWidget *IcsImportDialog::makeList()
{
    auto *box = new QWidget(this);
    m_list = new QTreeWidget(box);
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
    connect(m_list, &QTreeWidget::itemChanged, this, &IcsImportDialog::updateCounts);

    auto *all = new QPushButton(QStringLiteral("すべて選択"), box);
    all->setObjectName(QStringLiteral("SelectAll"));
    auto *none = new QPushButton(QStringLiteral("すべて解除"), box);
    none->setObjectName(QStringLiteral("SelectNone"));
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    return box;
}

QWidget *IcsImportDialog::makeSkippedList(const IcsImport::ReadResult &read)
{
    auto *box = new QGroupBox(QStringLiteral("読み取れなかった予定"), this);
    auto *list = new QTreeWidget(box);
    list->setObjectName(QStringLiteral("SkippedList"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({ QStringLiteral("行"), QStringLiteral("理由"), QStringLiteral("予定") });
    QList<QTreeWidgetItem *> items;
    for (const IcsImport::SkippedEvent &skipped : read.skipped)
        items << new QTreeWidgetItem({ QString::number(skipped.line), skipped.reason, skipped.summary });
    list->addTopLevelItems(items);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The events to choose keep the room; a few lines show here, the rest scroll.
    list->setMaximumHeight(list->fontMetrics().height() * 6);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(list);
    return box;
}

void IcsImportDialog::tickAll(bool ticked)
{
    // One count at the end, not one per row.
    const QSignalBlocker blocker(m_list);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    m_list->viewport()->update();
    updateCounts();
}

// What OK would do, tried on a copy of the calendar.
void IcsImportDialog::updateCounts()
{
    if (m_memoLine == nullptr || m_markHolidays == nullptr)
        return;
    CalendarModel trial = m_model;
    const IcsImport::Applied applied = IcsImport::apply(trial, chosenOccurrences(), options());
    m_counts->setText(m_readCounts + QStringLiteral("\n") + IcsImport::appliedText(applied));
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
    FileDialogShape::apply(dialog);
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
    FileDialogShape::apply(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
