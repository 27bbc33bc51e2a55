// SPDX-License-Identifier: MIT
#include "ui/monthview/bulkinputdialog.h"

#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "ui/common/titlelineframe.h"
#include "ui/common/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int OptionHeight = 255;
constexpr int weekLefts[] = { 0, 435, 1245, 2040, 2835 };
constexpr int weekdayLefts[] = { 180, 1200, 2220, 3240, 180, 1200, 2220 };

QRect optionRect(int left, int top, int width, const QWidget *widget)
{
    return Twips::toPixels(left, top, width, OptionHeight, widget);
}

void makeFrameTitle(QRadioButton *button, int left, int top)
{
    ::makeFrameTitle(button, optionRect(left, top, 0, button));
}
} // namespace

BulkInputDialog::BulkInputDialog(Messenger &messenger, ApplyEdit applyEdit, std::function<void()> refreshView,
    std::function<void(int contextNumber)> openHelp, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_messenger(messenger),
      m_applyEdit(std::move(applyEdit)), m_refreshView(std::move(refreshView)), m_openHelp(std::move(openHelp))
{
    setObjectName(QStringLiteral("PIKOAUTO"));
    setWindowTitle(QStringLiteral("休日の一括入力"));
    setFixedSize(Twips::toPixels(sizeTwips(), this));

    createWeekControls();
    createActionControls();
    createButtons();

    const QPoint at = screenPositionTwips();
    move(Twips::toPixelsX(at.x(), this), Twips::toPixelsY(at.y(), this));
    m_ok->setFocus();
}

void BulkInputDialog::createWeekControls()
{
    const int lineOffset = Twips::toPixelsY(OptionHeight, this) / 2;

    auto *weekFrame = new TitleLineFrame(lineOffset, this);
    weekFrame->setObjectName(QStringLiteral("Frame1"));
    weekFrame->setGeometry(Twips::toPixels(180, 480, 3795, 795, this));
    for (int week = 1; week <= 4; ++week) {
        auto *box = new QCheckBox(BulkInput::weekCaption(week), weekFrame);
        box->setObjectName(QStringLiteral("AWhen(%1)").arg(week));
        box->setGeometry(optionRect(weekLefts[week] - 180, 840 - 480, 780, this));
        box->setEnabled(false);
        connect(box, &QCheckBox::clicked, this, &BulkInputDialog::updateOkButton);
        m_weeks[week] = box;
    }

    // Frame2 has no visible border: its buttons cover it.
    auto *modeFrame = new QWidget(this);
    modeFrame->setObjectName(QStringLiteral("Frame2"));
    modeFrame->setGeometry(Twips::toPixels(300, 180, 855, 555, this));
    auto *modeGroup = new QButtonGroup(this);
    const QString modeCaptions[] = { QStringLiteral("毎週"), QStringLiteral("指定") };
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(modeCaptions[i], modeFrame);
        button->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        modeGroup->addButton(button, i);
        connect(button, &QRadioButton::clicked, this, &BulkInputDialog::weekModeClicked);
        m_weekMode[i] = button;
    }
    m_weekMode[0]->setGeometry(optionRect(0, 0, 855, this));
    makeFrameTitle(m_weekMode[1], 0, 300);
    m_weekMode[0]->setChecked(true);
    modeFrame->raise();

    for (int weekday = 0; weekday <= 6; ++weekday) {
        auto *box = new QCheckBox(BulkInput::weekdayCaption(weekday), this);
        box->setObjectName(QStringLiteral("AWhen2(%1)").arg(weekday));
        box->setGeometry(optionRect(weekdayLefts[weekday], weekday <= 3 ? 1440 : 1800, 975, this));
        box->setChecked(weekday == 0 || weekday == 6);
        connect(box, &QCheckBox::clicked, this, &BulkInputDialog::updateOkButton);
        m_weekdays[weekday] = box;
    }
}

void BulkInputDialog::createActionControls()
{
    const int lineOffset = Twips::toPixelsY(OptionHeight, this) / 2;

    m_memoFrame = new TitleLineFrame(lineOffset, this);
    m_memoFrame->setObjectName(QStringLiteral("Frame3"));
    m_memoFrame->setGeometry(Twips::toPixels(180, 2940, 3855, 1095, this));

    auto *memoLineGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(BulkInput::memoLineCaption(i + 1), m_memoFrame);
        button->setObjectName(QStringLiteral("Mm1(%1)").arg(i));
        button->setGeometry(optionRect(i == 0 ? 1080 : 2100, 300, 915, this));
        memoLineGroup->addButton(button, i);
        m_memoLines[i] = button;
    }
    m_memoLines[0]->setChecked(true);
    connect(memoLineGroup, &QButtonGroup::idClicked, this, &BulkInputDialog::memoLineClicked);

    m_memoLabel = new QLabel(BulkInput::memoLineCaption(1), m_memoFrame);
    m_memoLabel->setObjectName(QStringLiteral("Label1"));
    m_memoLabel->setGeometry(Twips::toPixels(480, 720, 585, 255, this));

    m_memoText = new QLineEdit(m_memoFrame);
    m_memoText->setObjectName(QStringLiteral("Memo1"));
    m_memoText->setGeometry(Twips::toPixels(1080, 660, 2595, 315, this));

    m_actionGroup = new QButtonGroup(this);
    const QString captions[]
        = { QStringLiteral("休日にする"), QStringLiteral("平日にする"), QStringLiteral("メモ設定") };
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(captions[i], this);
        button->setObjectName(QStringLiteral("ADo(%1)").arg(i));
        m_actionGroup->addButton(button, i);
        m_actions[i] = button;
    }
    m_actions[0]->setGeometry(optionRect(360, 2340, 1335, this));
    m_actions[1]->setGeometry(optionRect(360, 2640, 1335, this));
    makeFrameTitle(m_actions[2], 360, 2940);
    connect(m_actionGroup, &QButtonGroup::idClicked, this, &BulkInputDialog::actionClicked);

    for (QWidget *w : { static_cast<QWidget *>(m_memoLines[0]), static_cast<QWidget *>(m_memoLines[1]),
             static_cast<QWidget *>(m_memoLabel), static_cast<QWidget *>(m_memoText), m_memoFrame })
        w->setEnabled(false);
}

void BulkInputDialog::createButtons()
{
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setGeometry(Twips::toPixels(780, 4260, 1035, 375, this));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &BulkInputDialog::okClicked);

    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setGeometry(Twips::toPixels(1920, 4260, 1035, 375, this));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *help = new QPushButton(QStringLiteral("ヘルプ(&H)"), this);
    help->setObjectName(QStringLiteral("BtnHelp"));
    help->setGeometry(Twips::toPixels(3060, 4260, 1035, 375, this));
    connect(help, &QPushButton::clicked, this, [this] {
        if (m_openHelp)
            m_openHelp(7);
    });

    // Top to bottom, left to right, as the window reads.
    QList<QWidget *> order { m_weekMode[0], m_weekMode[1] };
    for (int week = 1; week <= 4; ++week)
        order << m_weeks[week];
    for (QCheckBox *box : m_weekdays)
        order << box;
    order << m_actions[0] << m_actions[1] << m_actions[2] << m_memoLines[0] << m_memoLines[1] << m_memoText << m_ok
          << cancel << help;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

BulkInputChoice BulkInputDialog::choice() const
{
    BulkInputChoice c;
    c.everyWeek = m_weekMode[0]->isChecked();
    for (int week = 1; week <= 4; ++week)
        c.weeks[week] = m_weeks[week]->isChecked();
    for (int weekday = 0; weekday <= 6; ++weekday)
        c.weekdays[weekday] = m_weekdays[weekday]->isChecked();
    switch (m_actionGroup->checkedId()) {
    case 0:
        c.action = BulkInputChoice::Action::Holiday;
        break;
    case 1:
        c.action = BulkInputChoice::Action::WorkingDay;
        break;
    case 2:
        c.action = BulkInputChoice::Action::Memo;
        break;
    default:
        c.action = BulkInputChoice::Action::NotChosen;
        break;
    }
    c.memoLine = m_memoLines[0]->isChecked() ? 1 : 2;
    c.memoText = m_memoText->text();
    return c;
}

void BulkInputDialog::weekModeClicked()
{
    const bool chosenWeeks = m_weekMode[1]->isChecked();
    for (int week = 1; week <= 4; ++week)
        m_weeks[week]->setEnabled(chosenWeeks);
    updateOkButton();
}

void BulkInputDialog::actionClicked(int index)
{
    const bool memo = index == 2;
    m_memoText->setEnabled(memo);
    m_memoLines[0]->setEnabled(memo);
    m_memoLines[1]->setEnabled(memo);
    m_memoLabel->setEnabled(memo);
    m_memoFrame->setEnabled(memo);
    updateOkButton();
}

void BulkInputDialog::memoLineClicked(int index)
{
    m_memoLabel->setText(BulkInput::memoLineCaption(index + 1));
}

void BulkInputDialog::updateOkButton()
{
    m_ok->setEnabled(BulkInput::okEnabled(choice()));
}

void BulkInputDialog::okClicked()
{
    const BulkInputChoice c = choice();
    if (!m_messenger.confirm(BulkInput::question(c)))
        return;
    {
        BusyPointer busy(m_messenger);
        if (m_applyEdit)
            m_applyEdit(BulkInput::edit(c));
        if (m_refreshView)
            m_refreshView();
    }
    accept();
}
