// SPDX-License-Identifier: MIT
#include "ui/options/optionsdialog.h"

#include "core/colourvalue.h"
#include "core/fonttext.h"
#include "core/messenger.h"
#include "core/settingsgroups.h"
#include "core/settingsstore.h"
#include "ui/common/twips.h"
#include "ui/options/colourchooser.h"
#include "ui/options/colourswatch.h"
#include "ui/options/fontchooser.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
// A fixed border and a close box, without minimise or maximise buttons.
constexpr Qt::WindowFlags fixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
constexpr int OptionHeight = 255;
constexpr int FontBoxHeight = 270;
constexpr int FontButtonWidth = 975;

// Swatch i holds this colour of the groups, in the order of the frames down
// the "日" tab: Saturday, Sunday, holiday, weekday.
qint32 &swatchColourIn(int swatch, DaySettings &day, HolidaySettings &holiday)
{
    switch (swatch) {
    case 0:
        return day.saturdayColour;
    case 1:
        return day.sundayColour;
    case 2:
        return holiday.colour;
    default:
        return day.weekdayColour;
    }
}

QString indexed(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(index);
}
} // namespace

namespace StartMonthRange {
namespace {
QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}
} // namespace

QDate firstOffered(const QDate &startMonth)
{
    const QDate start = firstOfMonth(startMonth);
    return std::min(start, std::max(start.addMonths(-monthsBefore), CalendarPeriod::firstSupportedStart()));
}

QDate lastOffered(const QDate &startMonth)
{
    const QDate start = firstOfMonth(startMonth);
    return std::max(start, std::min(start.addMonths(monthsAfter), CalendarPeriod::lastSupportedStart()));
}

int positionOf(const QDate &startMonth, const QDate &month)
{
    const QDate first = firstOffered(startMonth);
    return (month.year() - first.year()) * 12 + month.month() - first.month();
}
} // namespace StartMonthRange

QString weekStartQuestion()
{
    return QStringLiteral("週の開始日が変更されています。変更を有効にするには、") + SettingsStore::appName
        + QStringLiteral("を再起動する必要があります。終了しますか？　")
        + QStringLiteral("（終了しない場合は週の開始日以外の変更された設定も無効です。）");
}

QString startMonthQuestion()
{
    return QStringLiteral("作成開始年月が変更されています。変更を有効にするには、") + SettingsStore::appName
        + QStringLiteral("を再起動する必要があります。終了しますか？　")
        + QStringLiteral("（終了しない場合は作成開始年月以外の変更された設定も無効です。）");
}

QString koyomiRangeToolTip()
{
    return QStringLiteral(
        "旧暦・六曜・二十四節気・雑節・月の満ち欠けは、1900年1月1日から2199年12月31日までの日に表示します。");
}

QString monthListRowText(const QDate &month)
{
    return month.toString(QStringLiteral("yy/M"));
}

OptionsDialog::OptionsDialog(const CalendarModel &model, SettingsStore &settings, Messenger &messenger,
    OptionsDialogHooks hooks, QWidget *parent)
    : QDialog(parent, fixedDialogFlags), m_model(model), m_settings(settings), m_messenger(messenger),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("PIKOOPT"));
    setWindowTitle(QStringLiteral("ぴこれだ設定"));
    setFixedSize(Twips::toPixels(sizeTwips(), this));
    if (!m_hooks.chooseFont)
        m_hooks.chooseFont = [help = m_hooks.openHelp](const FontSpec &initial, QWidget *owner) {
            return FontChooser::choose(initial, help, owner);
        };
    if (!m_hooks.chooseColour)
        m_hooks.chooseColour = [help = m_hooks.openHelp](const QColor &initial, QWidget *owner) {
            return ::chooseColour(initial, help, owner);
        };
    if (!m_hooks.choosePictureFile)
        m_hooks.choosePictureFile = [help = m_hooks.openPictureHelp](const PictureFileRequest &request,
                                        QWidget *owner) { return ::choosePictureFile(request, owner, help); };

    m_tabStrip = new QTabWidget(this);
    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->setGeometry(Twips::toPixels(60, 60, 6015, 4275, this));
    for (const char *caption : { "年", "月", "週", "日", "画像" })
        m_tabStrip->addTab(new QWidget, QString::fromUtf8(caption));

    createYearTab();
    createMonthTab();
    createWeekTab();
    createDayTab();
    createPictureTab();
    createButtons();
    connect(m_tabStrip, &QTabWidget::currentChanged, this, [this](int index) { showPanelOfTab(index + 1); });

    load();
    m_tabStrip->setCurrentIndex(0);
    showPanelOfTab(1);
}

QWidget *OptionsDialog::createPanel(int index, int left, int top, int width, int height)
{
    auto *panel = new QFrame(this);
    panel->setObjectName(indexed("SSPanel1", index));
    panel->setGeometry(Twips::toPixels(left, top, width, height, this));
    panel->raise();
    m_panels[static_cast<size_t>(index)] = panel;
    return panel;
}

QLineEdit *OptionsDialog::createFontBox(int box, const char *name, QWidget *parent, int left, int top)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(Twips::toPixels(left, top, 3195, FontBoxHeight, this));
    edit->setReadOnly(true);
    edit->setCursor(Qt::ArrowCursor);
    edit->setCursorPosition(0);
    edit->installEventFilter(this);
    m_fontBoxes[static_cast<size_t>(box)] = edit;
    return edit;
}

void OptionsDialog::createYearTab()
{
    QWidget *panel = createPanel(1, 240, 480, 5595, 3135);

    auto *frame = new QGroupBox(QStringLiteral("作成開始年月"), panel);
    frame->setObjectName(QStringLiteral("SSFrame1"));
    frame->setGeometry(Twips::toPixels(60, 60, 5475, 1755, this));

    m_startMonthText = new QLineEdit(frame);
    m_startMonthText->setObjectName(QStringLiteral("Text1"));
    m_startMonthText->setGeometry(Twips::toPixels(300, 360, 1155, 315, this));
    m_startMonthText->setReadOnly(true);
    m_startMonthText->setAlignment(Qt::AlignCenter);

    m_startMonthSlider = new QSlider(Qt::Horizontal, frame);
    m_startMonthSlider->setObjectName(QStringLiteral("Slider1"));
    m_startMonthSlider->setGeometry(Twips::toPixels(180, 780, 1335, 495, this));
    m_startMonthSlider->setPageStep(12);
    m_startMonthSlider->setTickInterval(12);
    m_startMonthSlider->setTickPosition(QSlider::TicksBelow);
    connect(m_startMonthSlider, &QSlider::valueChanged, this, &OptionsDialog::startMonthMoved);

    auto *hint = new QLabel(QStringLiteral("12ヶ月間作成可能です。"), frame);
    hint->setObjectName(QStringLiteral("Label4"));
    hint->setGeometry(Twips::toPixels(1560, 420, 1935, 315, this));
    hint->setAlignment(Qt::AlignCenter);

    auto *layoutFrame = new QGroupBox(QStringLiteral("年の表記"), panel);
    layoutFrame->setObjectName(QStringLiteral("Frame6"));
    layoutFrame->setGeometry(Twips::toPixels(60, 1980, 5475, 675, this));
    m_yearLayout = new QButtonGroup(this);
    const char *captions[] = { "なし", "各月名の前", "各月名の後", "用紙の中央" };
    constexpr int lefts[] = { 120, 1020, 2520, 4080, 5400 };
    for (int n = 0; n < 4; ++n) {
        auto *button = new QRadioButton(QString::fromUtf8(captions[n]), layoutFrame);
        button->setObjectName(indexed("YearLayout", n));
        button->setGeometry(Twips::toPixels(lefts[n], 300, lefts[n + 1] - lefts[n] - 60, OptionHeight, this));
        m_yearLayout->addButton(button, n);
    }
}

void OptionsDialog::createMonthTab()
{
    QWidget *panel = createPanel(2, 180, 540, 5175, 2895);

    auto *label = new QLabel(QStringLiteral("フォント（名称以外は印刷時のみ）"), panel);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(Twips::toPixels(0, 60, 3195, 240, this));
    createFontBox(MonthFont, "MFont", panel, 0, 300);
    auto *change = new QPushButton(QStringLiteral("変更(&F)"), panel);
    change->setObjectName(QStringLiteral("BtnFontM"));
    change->setGeometry(Twips::toPixels(3180, 300, FontButtonWidth, FontBoxHeight + 30, this));
    connect(change, &QPushButton::clicked, this, [this] { chooseFont(MonthFont); });

    auto *languageFrame = new QGroupBox(QStringLiteral("月表現"), panel);
    languageFrame->setObjectName(QStringLiteral("Frame2"));
    languageFrame->setGeometry(Twips::toPixels(60, 840, 2055, 1095, this));
    const char *languages[] = { "日本語(&J)", "英語(&E)" };
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(languages[i]), languageFrame);
        button->setObjectName(indexed("TukiBLG", i));
        button->setGeometry(Twips::toPixels(240, 360 + 360 * i, 1695, OptionHeight, this));
        m_monthLanguage[static_cast<size_t>(i)] = button;
    }

    const auto addCheck = [this, panel](const char *name, const char *caption, int top) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(Twips::toPixels(2340, top, 2775, OptionHeight, this));
        return box;
    };
    m_monthMemo = addCheck("Check3", "月ごとのメモを使用(&M)", 960);
    m_noCurrent = addCheck("Check4", "今月以外の日を薄く表現(&A)", 1260);
    m_lineH = addCheck("Check5", "横区切り線(&H)", 1560);
    m_lineV = addCheck("Check6", "縦区切り線(&V)", 1860);
}

void OptionsDialog::createWeekTab()
{
    QWidget *panel = createPanel(3, 300, 660, 4695, 2475);

    auto *label = new QLabel(QStringLiteral("フォント（名称以外は印刷時のみ）"), panel);
    label->setObjectName(QStringLiteral("Label2"));
    label->setGeometry(Twips::toPixels(0, 0, 3195, 180, this));
    createFontBox(WeekdayFont, "WFont", panel, 60, 180);
    auto *change = new QPushButton(QStringLiteral("変更(&F)"), panel);
    change->setObjectName(QStringLiteral("BtnFontW"));
    change->setGeometry(Twips::toPixels(3240, 180, FontButtonWidth, FontBoxHeight + 30, this));
    connect(change, &QPushButton::clicked, this, [this] { chooseFont(WeekdayFont); });

    auto *startFrame = new QGroupBox(QStringLiteral("１週間の始まり"), panel);
    startFrame->setObjectName(QStringLiteral("Frame4"));
    startFrame->setGeometry(Twips::toPixels(60, 540, 4395, 735, this));
    m_weekStart = new QButtonGroup(this);
    const char *days[] = { "日", "月", "火", "水", "木", "金", "土" };
    for (int n = 0; n < 7; ++n) {
        auto *button = new QRadioButton(QString::fromUtf8(days[n]), startFrame);
        button->setObjectName(indexed("Yobi", n));
        button->setGeometry(Twips::toPixels(180 + 580 * n, 330, 555, OptionHeight, this));
        m_weekStart->addButton(button, n);
    }
    connect(m_weekStart, &QButtonGroup::idClicked, this, [this] { m_weekStartFlag = true; });

    auto *languageFrame = new QGroupBox(QStringLiteral("曜日表現"), panel);
    languageFrame->setObjectName(QStringLiteral("Frame3"));
    languageFrame->setGeometry(Twips::toPixels(60, 1320, 2055, 1035, this));
    const char *languages[] = { "日本語(&J)", "英語(&E)" };
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(languages[i]), languageFrame);
        button->setObjectName(indexed("YobiBLG", i));
        button->setGeometry(Twips::toPixels(240, 330 + 330 * i, 1695, OptionHeight, this));
        m_weekdayLanguage[static_cast<size_t>(i)] = button;
    }
}

void OptionsDialog::createDayTab()
{
    QWidget *panel = createPanel(4, 240, 540, 5595, 3615);

    createFontBox(DayFont, "DFont", panel, 0, 60);
    auto *change = new QPushButton(QStringLiteral("変更(&F)"), panel);
    change->setObjectName(QStringLiteral("BtnFontD"));
    change->setGeometry(Twips::toPixels(3180, 60, FontButtonWidth, FontBoxHeight + 30, this));
    connect(change, &QPushButton::clicked, this, [this] { chooseFont(DayFont); });

    auto *markFrame = new QGroupBox(QStringLiteral("休日表現"), panel);
    markFrame->setObjectName(QStringLiteral("Frame1"));
    markFrame->setGeometry(Twips::toPixels(0, 540, 4275, 1035, this));
    const char *marks[] = { "色表現", "○表現" };
    for (int i = 0; i < 2; ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(marks[i]), markFrame);
        box->setObjectName(indexed("KyuBLG", i));
        box->setGeometry(Twips::toPixels(180, 300 + 360 * i, 1215, OptionHeight, this));
        connect(box, &QCheckBox::clicked, this, &OptionsDialog::updateHolidayMarkEnabling);
        m_holidayMarks[static_cast<size_t>(i)] = box;
    }
    m_maruFit = new QCheckBox(QStringLiteral("○を日付の大きさに合わせる"), markFrame);
    m_maruFit->setObjectName(QStringLiteral("MaruFit"));
    m_maruFit->setGeometry(Twips::toPixels(1440, 660, 2715, OptionHeight, this));

    auto *memoFrame = new QGroupBox(QStringLiteral("メモ行"), panel);
    memoFrame->setObjectName(QStringLiteral("Frame5"));
    memoFrame->setGeometry(Twips::toPixels(0, 1740, 4275, 1215, this));
    createFontBox(MemoFont, "MMFont", memoFrame, 120, 300);
    auto *memoChange = new QPushButton(QStringLiteral("変更(&M)"), memoFrame);
    memoChange->setObjectName(QStringLiteral("BtnFontMM"));
    memoChange->setGeometry(Twips::toPixels(3300, 300, 915, FontBoxHeight + 30, this));
    connect(memoChange, &QPushButton::clicked, this, [this] { chooseFont(MemoFont); });
    m_memo1 = new QCheckBox(QStringLiteral("メモ１行目を祭日名称"), memoFrame);
    m_memo1->setObjectName(QStringLiteral("Check1"));
    m_memo1->setGeometry(Twips::toPixels(120, 780, 2280, OptionHeight, this));
    m_memo2 = new QCheckBox(QStringLiteral("メモ２行目を使用"), memoFrame);
    m_memo2->setObjectName(QStringLiteral("Check2"));
    m_memo2->setGeometry(Twips::toPixels(2460, 780, 1755, OptionHeight, this));

    const struct
    {
        const char *caption;
        const char *name;
        int left;
        int width;
        int top;
    } koyomiBoxes[] = {
        { "六曜を表示(&R)", "Rokuyo", 0, 1740, 3030 },
        { "旧暦を表示(&K)", "Kyureki", 1800, 1740, 3030 },
        { "二十四節気を表示(&T)", "Sekki", 3600, 1995, 3030 },
        { "雑節を表示(&Z)", "Zassetsu", 0, 1740, 3330 },
        { "月の満ち欠けを表示(&O)", "Moon", 1800, 2400, 3330 },
    };
    for (std::size_t i = 0; i < m_koyomiBoxes.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(koyomiBoxes[i].caption), panel);
        box->setObjectName(QString::fromUtf8(koyomiBoxes[i].name));
        box->setGeometry(
            Twips::toPixels(koyomiBoxes[i].left, koyomiBoxes[i].top, koyomiBoxes[i].width, OptionHeight, this));
        box->setToolTip(koyomiRangeToolTip());
        m_koyomiBoxes[i] = box;
    }

    const char *colours[] = { "土曜日色", "日曜日色", "休日色", "日付色" };
    for (int i = 0; i < 4; ++i) {
        auto *frame = new QGroupBox(QString::fromUtf8(colours[i]), panel);
        frame->setObjectName(indexed("OPTCL", i));
        frame->setGeometry(Twips::toPixels(4500, 780 * i, 1035, 615, this));
        auto *swatch = new ColourSwatch(frame);
        swatch->setObjectName(indexed("OPTCLT", i));
        swatch->setGeometry(Twips::toPixels(240, 240, 555, 255, this));
        swatch->setClickHandler([this, i] { chooseColour(i); });
        m_colourFrames[static_cast<size_t>(i)] = frame;
        m_swatches[static_cast<size_t>(i)] = swatch;
    }
}

void OptionsDialog::createPictureTab()
{
    QWidget *panel = createPanel(5, 180, 420, 5775, 3195);

    m_monthList = new QTreeWidget(panel);
    m_monthList->setObjectName(QStringLiteral("ListView1"));
    m_monthList->setGeometry(Twips::toPixels(60, 60, 5595, 2775, this));
    m_monthList->setHeaderLabels({ QStringLiteral("年月"), QStringLiteral("画像データ"), QStringLiteral("メモ") });
    m_monthList->setRootIsDecorated(false);
    m_monthList->setItemsExpandable(false);
    m_monthList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_monthList->header()->setSectionsMovable(false);
    m_monthList->setColumnWidth(0, Twips::toPixelsX(900, this));
    m_monthList->setColumnWidth(1, Twips::toPixelsX(2700, this));
    m_monthList->viewport()->installEventFilter(this);

    auto *hint
        = new QLabel(QStringLiteral("各月の画像選択やメモ記入をするには、表示されている年月をクリック。"), panel);
    hint->setObjectName(QStringLiteral("Label3"));
    hint->setGeometry(Twips::toPixels(180, 2880, 5475, 195, this));
}

void OptionsDialog::createButtons()
{
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setGeometry(Twips::toPixels(3780, 4440, 1095, 315, this));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::okClicked);

    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setGeometry(Twips::toPixels(4980, 4440, 1095, 315, this));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OptionsDialog::showPanelOfTab(int tabIndex)
{
    for (int k = 1; k <= 5; ++k)
        m_panels[static_cast<size_t>(k)]->setVisible(k == tabIndex);
}

void OptionsDialog::load()
{
    loadYearTab();
    loadMonthTab();
    loadWeekTab();
    loadDayTab();
    loadPictureTab();
    m_weekStartFlag = false;
}

void OptionsDialog::loadYearTab()
{
    const QDate start = m_model.period().firstDay;
    m_startMonthSlider->setRange(0, StartMonthRange::positionOf(start, StartMonthRange::lastOffered(start)));
    m_startMonthSlider->setValue(StartMonthRange::positionOf(start, start));
    startMonthMoved(m_startMonthSlider->value());
    const int layout = PrintSettings::read(m_settings).yearLayout;
    // A stored value of no button leaves all four clear.
    if (QAbstractButton *button = m_yearLayout->button(layout))
        button->setChecked(true);
}

void OptionsDialog::loadMonthTab()
{
    const MonthSettings month = MonthSettings::read(m_settings);
    m_monthLanguage[month.japaneseNames ? 0 : 1]->setChecked(true);
    m_monthMemo->setChecked(month.monthMemoShown);
    m_noCurrent->setChecked(month.noCurrentTicked);
    m_lineH->setChecked(month.horizontalLines);
    m_lineV->setChecked(month.verticalLines);
    m_fontSpecs[MonthFont] = month.titleFont;
    m_fontBoxes[MonthFont]->setText(fontSpecText(m_fontSpecs[MonthFont], FontSizeForm::Rounded));
}

void OptionsDialog::loadWeekTab()
{
    const WeekDaySettings week = WeekDaySettings::read(m_settings);
    m_fontSpecs[WeekdayFont] = week.font;
    m_fontBoxes[WeekdayFont]->setText(fontSpecText(m_fontSpecs[WeekdayFont], FontSizeForm::Rounded));
    if (QAbstractButton *button = m_weekStart->button(m_model.weekStart()))
        button->setChecked(true);
    m_weekdayLanguage[week.japaneseNames ? 0 : 1]->setChecked(true);
}

void OptionsDialog::loadDayTab()
{
    DaySettings day = DaySettings::read(m_settings);
    HolidaySettings holiday = HolidaySettings::read(m_settings);
    m_fontSpecs[DayFont] = day.dayFont;
    m_fontBoxes[DayFont]->setText(fontSpecText(m_fontSpecs[DayFont], FontSizeForm::Rounded));
    m_holidayMarks[0]->setChecked(holiday.colourMarking);
    m_holidayMarks[1]->setChecked(holiday.circles);
    m_maruFit->setChecked(holiday.circleFitsNumber);
    m_koyomiBoxes[0]->setChecked(day.koyomi.rokuyo);
    m_koyomiBoxes[1]->setChecked(day.koyomi.kyureki);
    m_koyomiBoxes[2]->setChecked(day.koyomi.sekki);
    m_koyomiBoxes[3]->setChecked(day.koyomi.zassetsu);
    m_koyomiBoxes[4]->setChecked(day.koyomi.moon);
    updateHolidayMarkEnabling();
    m_fontSpecs[MemoFont] = day.memoFont;
    m_fontBoxes[MemoFont]->setText(fontSpecText(m_fontSpecs[MemoFont], FontSizeForm::Rounded));
    m_memo1->setChecked(day.memo1Shown);
    m_memo2->setChecked(day.memo2Shown);
    for (int i = 0; i < 4; ++i)
        m_swatches[static_cast<size_t>(i)]->setValue(swatchColourIn(i, day, holiday));
    for (QLineEdit *box : m_fontBoxes)
        box->setCursorPosition(0);
}

void OptionsDialog::loadPictureTab()
{
    m_monthList->clear();
    for (int i = 0; i < CalendarModel::MonthCount; ++i) {
        const MonthRecord &record = m_model.month(i);
        auto *row = new QTreeWidgetItem(m_monthList,
            { monthListRowText(m_model.period().firstDay.addMonths(i)), record.pictureFile, record.monthMemo });
        Q_UNUSED(row);
    }
}

void OptionsDialog::updateHolidayMarkEnabling()
{
    m_colourFrames[2]->setEnabled(m_holidayMarks[0]->isChecked());
    m_maruFit->setEnabled(m_holidayMarks[1]->isChecked());
}

void OptionsDialog::startMonthMoved(int position)
{
    const QDate month = StartMonthRange::firstOffered(m_model.period().firstDay).addMonths(position);
    m_startMonthText->setText(SettingText::fromMonth(month));
    // The text repaints while the thumb is dragged.
    m_messenger.processPendingEvents();
}

QDate OptionsDialog::chosenStartMonth() const
{
    return StartMonthRange::firstOffered(m_model.period().firstDay).addMonths(m_startMonthSlider->value());
}

void OptionsDialog::chooseFont(int box)
{
    QLineEdit *edit = m_fontBoxes[static_cast<size_t>(box)];
    FontSpec &font = m_fontSpecs[static_cast<size_t>(box)];
    font = fontSpecFromText(edit->text());
    const std::optional<FontSpec> chosen = m_hooks.chooseFont(font, this);
    if (!chosen)
        return;
    font = *chosen;
    edit->setText(fontSpecText(font, FontSizeForm::Plain));
    edit->setCursorPosition(0);
}

void OptionsDialog::chooseColour(int swatch)
{
    ColourSwatch *target = m_swatches[static_cast<size_t>(swatch)];
    if (!target->isEnabled())
        return;
    const std::optional<QColor> chosen = m_hooks.chooseColour(target->colour(), this);
    if (chosen && chosen->isValid())
        target->setValue(ColourValue::fromColor(*chosen));
}

void OptionsDialog::save()
{
    saveYearTab();
    saveMonthTab();
    saveWeekTab();
    saveDayTab();
}

void OptionsDialog::saveYearTab()
{
    m_settings.save(Keys::Start, m_startMonthText->text());
    PrintSettings print;
    print.yearLayout = static_cast<qint16>(m_yearLayout->checkedId());
    if (print.yearLayout < 0)
        m_messenger.showPlain(QStringLiteral("YearLayout Error!"));
    else
        print.writeYearLayout(m_settings);
}

void OptionsDialog::saveMonthTab()
{
    MonthSettings month;
    month.japaneseNames = m_monthLanguage[0]->isChecked();
    month.monthMemoShown = m_monthMemo->isChecked();
    month.noCurrentTicked = m_noCurrent->isChecked();
    month.horizontalLines = m_lineH->isChecked();
    month.verticalLines = m_lineV->isChecked();
    month.titleFont = m_fontSpecs[MonthFont];
    month.write(m_settings);
}

void OptionsDialog::saveWeekTab()
{
    WeekDaySettings week;
    // Only stored: the running calendar keeps its week start until the restart.
    week.weekStart = m_weekStart->checkedId();
    week.japaneseNames = m_weekdayLanguage[0]->isChecked();
    week.font = m_fontSpecs[WeekdayFont];
    week.write(m_settings);
}

void OptionsDialog::saveDayTab()
{
    DaySettings day;
    HolidaySettings holiday;
    day.dayFont = m_fontSpecs[DayFont];
    holiday.colourMarking = m_holidayMarks[0]->isChecked();
    holiday.circles = m_holidayMarks[1]->isChecked();
    holiday.circleFitsNumber = m_maruFit->isChecked();
    day.koyomi.rokuyo = m_koyomiBoxes[0]->isChecked();
    day.koyomi.kyureki = m_koyomiBoxes[1]->isChecked();
    day.koyomi.sekki = m_koyomiBoxes[2]->isChecked();
    day.koyomi.zassetsu = m_koyomiBoxes[3]->isChecked();
    day.koyomi.moon = m_koyomiBoxes[4]->isChecked();
    day.memoFont = m_fontSpecs[MemoFont];
    day.memo1Shown = m_memo1->isChecked();
    day.memo2Shown = m_memo2->isChecked();
    for (int i = 0; i < 4; ++i)
        swatchColourIn(i, day, holiday) = m_swatches[static_cast<size_t>(i)]->value();
    day.write(m_settings);
    holiday.write(m_settings);
}

void OptionsDialog::okClicked()
{
    if (m_weekStartFlag && !m_messenger.confirm(weekStartQuestion())) {
        reject();
        return;
    }
    const QDate current = m_model.period().firstDay;
    if (chosenStartMonth() != QDate(current.year(), current.month(), 1)) {
        if (!m_messenger.confirm(startMonthQuestion())) {
            reject();
            return;
        }
        m_weekStartFlag = true;
    }
    save();
    m_settings.sync();
    if (m_hooks.setUpMainWindow)
        m_hooks.setUpMainWindow();
    if (m_weekStartFlag && m_hooks.endProgram && m_hooks.endProgram()) {
        accept();
        return;
    }
    if (m_hooks.showFirstMonth)
        m_hooks.showFirstMonth();
    accept();
}

void OptionsDialog::monthListPressed(const QPoint &at)
{
    m_clickedRow = m_monthList->itemAt(at);
}

void OptionsDialog::monthListReleased(const QPoint &at)
{
    QTreeWidgetItem *row = m_monthList->itemAt(at);
    QTreeWidgetItem *clicked = m_clickedRow;
    m_clickedRow = nullptr;
    if (row && clicked && row->text(0) == clicked->text(0))
        openMonthPicture(clicked);
}

void OptionsDialog::openMonthPicture(QTreeWidgetItem *row)
{
    const int index = m_monthList->indexOfTopLevelItem(row);
    if (index < 0 || index >= CalendarModel::MonthCount)
        return;
    MonthRecord record = m_model.month(index);
    MonthPictureDialog dialog(
        record, m_model.period().firstDay.addMonths(index), m_messenger, m_hooks.choosePictureFile, this);
    if (dialog.exec() == QDialog::Accepted) {
        if (m_hooks.applyEdit)
            m_hooks.applyEdit(monthRecordEdit(m_model.period(), index, record));
        row->setText(1, m_model.month(index).pictureFile);
        row->setText(2, m_model.month(index).monthMemo);
    }
    m_tabStrip->setFocus();
}

bool OptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int box = 0; box < 4; ++box)
            if (watched == m_fontBoxes[static_cast<size_t>(box)]) {
                chooseFont(box);
                return true;
            }
    }
    if (m_monthList && watched == m_monthList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            monthListPressed(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease)
            monthListReleased(static_cast<QMouseEvent *>(event)->position().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}
