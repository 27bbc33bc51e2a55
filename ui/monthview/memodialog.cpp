// SPDX-License-Identifier: MIT
#include "ui/monthview/memodialog.h"

#include "core/calendarmodel.h"
#include "ui/common/frameplacement.h"
#include "ui/common/twips.h"
#include "ui/geometry/memoplacement.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <cmath>

QString memoDialogCaption(const QDate &day)
{
    return QStringLiteral("メモの入力（%1年%2月%3日）").arg(day.year()).arg(day.month()).arg(day.day());
}

MemoDialog::MemoDialog(
    const CalendarModel &model, const QDate &day, QWidget *cellPanel, ApplyEdit applyEdit, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_cellPanel(cellPanel), m_day(day),
      m_applyEdit(std::move(applyEdit))
{
    const DayCell *cell = model.cellAt(m_day);
    setObjectName(QStringLiteral("PIKOMEMO"));
    setFixedSize(Twips::toPixels(sizeTwips(), this));

    auto *label1 = new QLabel(QStringLiteral("メモ１行目"), this);
    label1->setObjectName(QStringLiteral("Label1(0)"));
    label1->setGeometry(Twips::toPixels(120, 120, 915, 195, this));

    m_line1 = new QLineEdit(this);
    m_line1->setObjectName(QStringLiteral("Text1(0)"));
    m_line1->setGeometry(Twips::toPixels(1080, 60, 2115, 270, this));

    auto *label2 = new QLabel(QStringLiteral("メモ２行目"), this);
    label2->setObjectName(QStringLiteral("Label1(1)"));
    label2->setGeometry(Twips::toPixels(120, 540, 915, 195, this));

    m_line2 = new QLineEdit(this);
    m_line2->setObjectName(QStringLiteral("Text1(1)"));
    m_line2->setGeometry(Twips::toPixels(1080, 480, 2115, 270, this));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1(0)"));
    ok->setGeometry(Twips::toPixels(3480, 60, 975, 315, this));
    ok->setDefault(true);

    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("Command1(1)"));
    cancel->setGeometry(Twips::toPixels(3480, 480, 975, 315, this));

    setTabOrder(m_line1, m_line2);
    setTabOrder(m_line2, ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_placement = new FramePlacement(
        this, [this] { return knownFrameMargins(); },
        [this](const QMargins &frameMargins) { placeBelowCell(frameMargins); });
    m_placement->place();
    setWindowTitle(memoDialogCaption(m_day));
    if (cell) {
        m_line1->setText(cell->memo1);
        m_line2->setText(cell->memo2);
    }
    m_line1->setFocus();
}

void MemoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_placement->watch();
}

std::optional<QMargins> MemoDialog::knownFrameMargins() const
{
    return FramePlacement::windowManagerMargins(this);
}

void MemoDialog::placeBelowCell(const QMargins &margins)
{
    QWidget *cellPanel = m_cellPanel;
    if (!cellPanel)
        return;
    const QScreen *screen = cellPanel->screen();
    if (!screen)
        return;
    const double tx = Twips::perPixelX(cellPanel);
    const double ty = Twips::perPixelY(cellPanel);
    const int cellHeightTwips = static_cast<int>(std::lround(cellPanel->height() * ty));
    const QRect frame = memoDialogFrame(screen->geometry(), screen->availableGeometry(),
        cellPanel->mapToGlobal(QPoint(0, 0)), cellHeightTwips, size(), margins, tx, ty);
    // The frame goes to its place; the window itself, inside the frame, is
    // what is set, whether the window manager has framed it yet or not.
    const QRect inner = frame.marginsRemoved(margins);
    if (geometry() != inner)
        setGeometry(inner);
}

void MemoDialog::store()
{
    if (m_applyEdit)
        m_applyEdit(dayMemoEdit(m_day, m_line1->text(), m_line2->text()));
}
