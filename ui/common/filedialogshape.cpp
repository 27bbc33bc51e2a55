// SPDX-License-Identifier: MIT
#include "ui/common/filedialogshape.h"

#include "ui/common/twips.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTreeView>

namespace {
// The column of the file list that shows the time of the last change.
constexpr int DateColumn = 3;
// A wide date of the list's own form: two-digit day, month, hour and minute.
const QDateTime widestDate(QDate(2027, 12, 28), QTime(23, 58, 58));

QTreeView *fileList(const QFileDialog &dialog)
{
    return dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
}
} // namespace

namespace FileDialogShape {
int dateColumnWidth(const QFileDialog &dialog)
{
    const QTreeView *list = fileList(dialog);
    const QWidget *measured = list ? static_cast<const QWidget *>(list) : &dialog;
    const QString text = dialog.locale().toString(widestDate, QLocale::ShortFormat);
    // The text, the style's margins on both sides and room for the header's sort arrow.
    const int margin = measured->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, measured) + 1;
    const int arrow = measured->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, measured);
    return measured->fontMetrics().horizontalAdvance(text) + 4 * margin + arrow;
}

void apply(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // About the main window's size, so that centred over it the dialog stays
    // on the screen with it.
    dialog.resize(Twips::toPixels(QSize(8100, 5400), &dialog));
    if (QTreeView *list = fileList(dialog)) {
        // The name takes what the other columns leave, so the date is in view.
        QHeaderView *header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->resizeSection(DateColumn, std::max(header->sectionSize(DateColumn), dateColumnWidth(dialog)));
    }
}
} // namespace FileDialogShape
