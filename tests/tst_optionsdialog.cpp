// SPDX-License-Identifier: MIT
#include "core/calendardocument.h"
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/calendarnames.h"
#include "core/colourvalue.h"
#include "core/fontmapping.h"
#include "core/fonttext.h"
#include "core/settingsstore.h"
#include "print/monthgridsettings.h"
#include "tests/boxmessenger.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/daycellpanel.h"
#include "ui/monthview/monthview.h"
#include "ui/options/colourswatch.h"
#include "ui/options/fontchooser.h"
#include "ui/options/monthpicturedialog.h"
#include "ui/options/optionsdialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {
// Gives an empty array both for an empty file and for one that will not open. The tests that
// compare two readings of the settings file sync the store before each reading, so that the bytes
// on disk are up to date.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a test learns of the hooks the main window would get.
struct HookLog
{
    // Calls of the hook that makes the main window take over the new settings. The tests expect
    // one for each OK that saves and none after No or Cancel.
    int setUps = 0;
    // Calls of the hook that brings the main window back to its first month. It stays at 0 when
    // the program ends, since there is then no window left to show it.
    int firstMonthShown = 0;
    int endRequests = 0;
    // What the endProgram hook answers. False plays a main window that refuses to close, so that
    // the dialog has to carry on in a program that is still running.
    bool endSucceeds = true;
    // The font handed to the chooser on each call, in call order. It can differ from the stored
    // one, since a loaded size is rounded before it gets here.
    QList<FontSpec> fontRequests;
    // Empty means that the user cancels the font chooser. The hook reads it at the moment of the
    // call, so a test can change it between two clicks on the same dialog.
    std::optional<FontSpec> fontAnswer;
    QList<QColor> colourRequests;
    // Empty means that the user cancels the colour dialog, and the swatch then has to keep its
    // value.
    std::optional<QColor> colourAnswer;
};

// Finds a key by its "Section/Key" text, so that data rows can name keys as plain strings. The
// result points at the key object in Keys itself, not at a copy, which lets writeDefaultsExcept
// compare it by address. An unknown name gives null, and loadAndSave fails such a row at once.
const SettingKey *keyNamed(const QString &sectionAndKey)
{
    for (const SettingKey *key : Keys::firstRunOrder)
        if (QString::fromUtf8(key->section) + QLatin1Char('/') + QString::fromUtf8(key->key) == sectionAndKey)
            return key;
    // Searched after firstRunOrder has given no match. A data row for a key that stands in neither
    // list fails before its dialog opens, so a new key outside firstRunOrder needs an entry here.
    static const SettingKey *others[] = { &Keys::Start, &Keys::NoCurrent, &Keys::LineH, &Keys::LineV, &Keys::Rokuyo,
        &Keys::Kyureki, &Keys::Sekki, &Keys::Zassetsu, &Keys::Moon };
    for (const SettingKey *key : others)
        if (QString::fromUtf8(key->section) + QLatin1Char('/') + QString::fromUtf8(key->key) == sectionAndKey)
            return key;
    return nullptr;
}
} // namespace

// QTest runs each private slot as a test, once for every row that the slot of the same name with
// _data supplies, with init and cleanup around each run. A test first fills m_settings, then
// builds the dialog with open, works its controls by object name, and finally checks the settings,
// the model, the messenger and the HookLog. The order matters, because the dialog takes its state
// from the settings and the model when it is built.
class TestOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsAndCaptions_data();
    void controlsAndCaptions();
    void koyomiBoxes_data();
    void koyomiBoxes();
    void onlyTheSelectedTabsPanelShows();
    void loadAndSave_data();
    void loadAndSave();
    void yearLayoutOfNoButton_data();
    void yearLayoutOfNoButton();
    void everyKeyDamaged();
    void fontChooserCancelKeepsTheRoundedSize();
    void fontChooserChoice();
    void fontBoxDoubleClickOpensTheChooser();
    void fontChooserDialog();
    void colourChooser();
    void disabledSwatchTakesNoClick();
    void holidayMarkEnabling_data();
    void holidayMarkEnabling();
    void gridLineBoxesAgreeWithThePrint_data();
    void gridLineBoxesAgreeWithThePrint();
    void startMonthSlider();
    void startMonthSliderStaysInTheSupportedYears_data();
    void startMonthSliderStaysInTheSupportedYears();
    void questions_data();
    void questions();
    void noLeavesSettingsButKeepsPictures();
    void stayingAfterAFailedCloseKeepsTheDayTableLayout();
    void monthListRows();
    void monthListClickRule_data();
    void monthListClickRule();
    void pictureWindowStoresIntoRecordAndRow();
    void mainWindowRefreshAndRestart();
    void refusedRestartKeepsTheHeaderWithTheGrid();

private:
    std::unique_ptr<OptionsDialog> open(HookLog &log);
    void writeDefaultsExcept(const SettingKey *missing);

    // Holds settings.ini and, in the main window tests, also the holiday file and the day data. It
    // is declared before the store, so that even without cleanup the store would be destroyed
    // first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // Shared by the dialog, the history and the tests, so a test can hold a reference to a month
    // record and watch it change.
    CalendarModel m_model;
    // Its initializer uses m_model, so it has to stay declared after the model.
    std::unique_ptr<CalendarHistory> m_history = std::make_unique<CalendarHistory>(m_model);
    // Stands in for the message boxes. Tests queue replies in answers and afterwards read which
    // questions, messages and beeps came.
    BoxMessenger m_messenger;
};

void TestOptionsDialog::initTestCase()
{
    // As the program does at its start.
    installFontSubstitutions();
}

// Runs before each data row too, so no setting, edit or recorded question passes from one row to
// the next. January 2027 with weeks starting on Sunday is the ground for the numbers in the tests:
// month(3) is April 2027, and slider position 24 is January 2027.
void TestOptionsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_model = CalendarModel();
    m_model.fixPeriod(QDate(2027, 1, 1));
    m_model.setWeekStart(0);
    m_messenger = BoxMessenger();
    // A fresh history for the fresh model, so that it holds no edits made on the calendar of an
    // earlier test.
    m_history = std::make_unique<CalendarHistory>(m_model);
}

// The store goes first, while the folder with its file still exists. Destroying the QTemporaryDir
// removes that folder.
void TestOptionsDialog::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

// Gives each key in firstRunOrder its first-run text and leaves out the one passed in, so that a
// test can see what the dialog makes of an absent key. With null, or with a key outside that list,
// nothing is left out.
void TestOptionsDialog::writeDefaultsExcept(const SettingKey *missing)
{
    for (const SettingKey *key : Keys::firstRunOrder)
        if (key != missing)
            m_settings->save(*key, QString::fromUtf8(key->firstRunText));
}

// Builds the dialog on the shared model, settings and messenger, with hooks that only record and
// give prepared answers, so no window of the system opens. The hooks keep a reference to the log,
// so the log must outlive the dialog. The tests see to this by declaring the log first, as locals
// are destroyed in reverse order.
std::unique_ptr<OptionsDialog> TestOptionsDialog::open(HookLog &log)
{
    OptionsDialogHooks hooks;
    hooks.setUpMainWindow = [&log] { ++log.setUps; };
    hooks.showFirstMonth = [&log] { ++log.firstMonthShown; };
    // The request is counted before the answer is given, so a refused ending shows up in
    // endRequests as well.
    hooks.endProgram = [&log] {
        ++log.endRequests;
        return log.endSucceeds;
    };
    hooks.chooseFont = [&log](const FontSpec &initial, QWidget *) {
        log.fontRequests << initial;
        return log.fontAnswer;
    };
    hooks.chooseColour = [&log](const QColor &initial, QWidget *) {
        log.colourRequests << initial;
        return log.colourAnswer;
    };
    // An empty path, as if the user had picked no file.
    hooks.choosePictureFile = [](const PictureFileRequest &, QWidget *) { return QString(); };
    // Edits go through the history, as edits of the calendar do, and end up in m_model, where the
    // tests look for them.
    hooks.applyEdit = [this](const CalendarEdit &edit) { return m_history->apply(edit); };
    return std::make_unique<OptionsDialog>(m_model, *m_settings, m_messenger, std::move(hooks));
}

// The first text of each row is the object name by which the control is found, and serves as the
// row name too. The second is the exact caption, with the & that marks the shortcut letter, so
// moving a shortcut to another letter makes a row fail.
void TestOptionsDialog::controlsAndCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const char *rows[][2] = {
        { "BtnOK", "OK" },
        { "BtnCancel", "ｷｬﾝｾﾙ" },
        { "SSFrame1", "作成開始年月" },
        { "Label4", "12ヶ月間作成可能です。" },
        { "Frame6", "年の表記" },
        { "YearLayout(0)", "なし" },
        { "YearLayout(1)", "各月名の前" },
        { "YearLayout(2)", "各月名の後" },
        { "YearLayout(3)", "用紙の中央" },
        { "Label1", "フォント（名称以外は印刷時のみ）" },
        { "BtnFontM", "変更(&F)" },
        { "Frame2", "月表現" },
        { "TukiBLG(0)", "日本語(&J)" },
        { "TukiBLG(1)", "英語(&E)" },
        { "Check3", "月ごとのメモを使用(&M)" },
        { "Check4", "今月以外の日を薄く表現(&A)" },
        { "Check5", "横区切り線(&H)" },
        { "Check6", "縦区切り線(&V)" },
        { "Label2", "フォント（名称以外は印刷時のみ）" },
        { "BtnFontW", "変更(&F)" },
        { "Frame4", "１週間の始まり" },
        { "Yobi(0)", "日" },
        { "Yobi(3)", "水" },
        { "Yobi(6)", "土" },
        { "Frame3", "曜日表現" },
        { "YobiBLG(0)", "日本語(&J)" },
        { "YobiBLG(1)", "英語(&E)" },
        { "BtnFontD", "変更(&F)" },
        { "Frame1", "休日表現" },
        { "KyuBLG(0)", "色表現" },
        { "KyuBLG(1)", "○表現" },
        { "MaruFit", "○を日付の大きさに合わせる" },
        { "Frame5", "メモ行" },
        { "BtnFontMM", "変更(&M)" },
        { "Check1", "メモ１行目を祭日名称" },
        { "Check2", "メモ２行目を使用" },
        { "Rokuyo", "六曜を表示(&R)" },
        { "Kyureki", "旧暦を表示(&K)" },
        { "Sekki", "二十四節気を表示(&T)" },
        { "Zassetsu", "雑節を表示(&Z)" },
        { "Moon", "月の満ち欠けを表示(&O)" },
        { "OPTCL(0)", "土曜日色" },
        { "OPTCL(1)", "日曜日色" },
        { "OPTCL(2)", "休日色" },
        { "OPTCL(3)", "日付色" },
        { "Label3", "各月の画像選択やメモ記入をするには、表示されている年月をクリック。" },
    };
    // The texts are UTF-8 and hold Japanese, so reading them as Latin-1 would garble the captions.
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
}

void TestOptionsDialog::controlsAndCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    QCOMPARE(dialog->objectName(), QStringLiteral("PIKOOPT"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ぴこれだ設定"));
    QWidget *control = dialog->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    // Push buttons, radio buttons and check boxes all come under QAbstractButton. A control of
    // none of the three kinds leaves the text empty, and the comparison with the caption then
    // fails.
    QString text;
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        text = button->text();
    else if (auto *label = qobject_cast<QLabel *>(control))
        text = label->text();
    else if (auto *frame = qobject_cast<QGroupBox *>(control))
        text = frame->title();
    QCOMPARE(text, caption);
}

void TestOptionsDialog::koyomiBoxes_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "Rokuyo", "Kyureki", "Sekki", "Zassetsu", "Moon" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Each old-calendar box says in its tooltip which days the old calendar
// knows, and stands wholly on the 日 tab's panel beside the others.
void TestOptionsDialog::koyomiBoxes()
{
    QFETCH(QString, name);
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    auto *box = dialog->findChild<QCheckBox *>(name);
    QVERIFY(box);
    QVERIFY2(box->toolTip().contains(QStringLiteral("1900年")) && box->toolTip().contains(QStringLiteral("2199年")),
        qPrintable(box->toolTip()));
    auto *panel = dialog->findChild<QWidget *>(QStringLiteral("SSPanel1(4)"));
    QCOMPARE(box->parentWidget(), panel);
    // A widget's geometry is given in its parent's coordinates, so the panel's area has to be
    // written from the point 0, 0. The call contains is true only when the whole box fits, so one
    // that is cut off at the edge fails.
    QVERIFY(QRect(QPoint(0, 0), panel->size()).contains(box->geometry()));
    // The panel need not be a direct child of the dialog, so its corner is mapped into dialog
    // coordinates first. Together with the check above, this proves that the box lies within the
    // dialog as well.
    QVERIFY(
        QRect(QPoint(0, 0), dialog->size()).contains(QRect(panel->mapTo(dialog.get(), QPoint(0, 0)), panel->size())));
    for (const char *other : { "Rokuyo", "Kyureki", "Sekki", "Zassetsu", "Moon" }) {
        // The box has to be left out of its own comparison, because it overlaps itself.
        if (name != QLatin1String(other))
            QVERIFY(!box->geometry().intersects(dialog->findChild<QCheckBox *>(QLatin1String(other))->geometry()));
    }
}

void TestOptionsDialog::onlyTheSelectedTabsPanelShows()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    // isVisible is false for each child of a window that is not shown, so without this the
    // selected panel would fail too.
    dialog->show();
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 5);
    const QStringList captions { "年", "月", "週", "日", "画像" };
    for (int k = 0; k < 5; ++k)
        QCOMPARE(tabs->tabText(k), captions[k]);
    // Tab indexes count from 0, but the panels are named from 1: index 3, the 日 tab, belongs to
    // SSPanel1(4).
    for (int selected = 1; selected <= 5; ++selected) {
        tabs->setCurrentIndex(selected - 1);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("SSPanel1(%1)").arg(k))->isVisible(), k == selected);
    }
    // The Enter key in the dialog presses the default button.
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("BtnOK"))->isDefault());
}

// One row per control and text form: the stored text (null: the key is missing),
// what the control shows after loading and what OK stores without a change.
void TestOptionsDialog::loadAndSave_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");

    // A null stored text becomes a null QString, which stands for a missing key. An empty but
    // present text would be a QString that is not null, so the two cases stay apart.
    const auto row = [](const char *name, const char *key, const char *stored, const char *control, const char *shown,
                         const char *saved) {
        QTest::newRow(name) << QString::fromUtf8(key) << (stored ? QString::fromUtf8(stored) : QString())
                            << QString::fromUtf8(control) << QString::fromUtf8(shown) << QString::fromUtf8(saved);
    };
    // The box shows the month of the open period, which init sets to January 2027 in the model.
    // The stored text is the same month here, so OK has no question to ask.
    row("Start is the period's month", "System/Start", "2027年1月", "Text1", "2027年1月", "2027年1月");
    row("YearLayout 2", "Print/YearLayout", "2", "YearLayout(2)", "1", "2");
    row("YearLayout 0", "Print/YearLayout", "0", "YearLayout(0)", "1", "0");
    row("YearLayout missing", "Print/YearLayout", nullptr, "YearLayout(1)", "1", "1");
    row("YearLayout garbage", "Print/YearLayout", "zwei", "YearLayout(1)", "1", "1");
    row("MonthBlng True", "Month/MonthBlng", "True", "TukiBLG(0)", "1", "True");
    // Flags of this kind are read in several forms but written in one: "false" comes back as
    // "False" and "-1" as "True". Text that is no flag counts as False.
    row("MonthBlng false lower case", "Month/MonthBlng", "false", "TukiBLG(1)", "1", "False");
    row("MonthBlng -1", "Month/MonthBlng", "-1", "TukiBLG(0)", "1", "True");
    row("MonthBlng garbage", "Month/MonthBlng", "ja", "TukiBLG(1)", "1", "False");
    row("MonthMemo True", "Month/MonthMemo", "True", "Check3", "1", "1");
    row("MonthMemo 0", "Month/MonthMemo", "0", "Check3", "0", "0");
    row("NoCurrent missing", "Month/NoCurrent", nullptr, "Check4", "1", "1");
    row("NoCurrent 0", "Month/NoCurrent", "0", "Check4", "0", "0");
    row("NoCurrent garbage", "Month/NoCurrent", "??", "Check4", "1", "1");
    row("LineH missing", "Month/LineH", nullptr, "Check5", "0", "0");
    row("LineH 1", "Month/LineH", "1", "Check5", "1", "1");
    row("LineV missing", "Month/LineV", nullptr, "Check6", "0", "0");
    row("LineV 1", "Month/LineV", "1", "Check6", "1", "1");
    row("LineV garbage", "Month/LineV", "ja", "Check6", "0", "0");
    // Only 1 draws lines on paper, so only 1 ticks the box.
    row("LineH 2", "Month/LineH", "2", "Check5", "0", "0");
    row("LineV -1", "Month/LineV", "-1", "Check6", "0", "0");
    // The box joins name, size and style from several keys. Only the italic flag comes from the
    // row; the name, the 18 points and Bold are the first-run values.
    row("MonthFont bold italic", "Month/MonthFontIc", "True", "MFont", "Times New Roman , 18ﾎﾟｲﾝﾄ , BoldItalic",
        "True");
    // The box shows the size rounded to a whole number, while the dialog keeps the exact one. OK
    // therefore writes 10.5 again and not 11, as long as the chooser was not opened.
    row("MonthFontSz 10.5 shows 11", "Month/MonthFontSz", "10.5", "MFont", "Times New Roman , 11ﾎﾟｲﾝﾄ , Bold", "10.5");
    row("WeekDay Start 3", "WeekDay/Start", "3", "Yobi(3)", "1", "3");
    // The days run from 0 for Sunday to 6 for Saturday. A number past 6 becomes 0, and OK writes
    // this corrected day back.
    row("WeekDay Start 9 counts as Sunday", "WeekDay/Start", "9", "Yobi(0)", "1", "0");
    row("WDBlng True", "WeekDay/WDBlng", "True", "YobiBLG(0)", "1", "True");
    row("WDBlng False", "WeekDay/WDBlng", "False", "YobiBLG(1)", "1", "False");
    // Sizes have a floor of 0.5, so 0.2 is saved as 0.5. The box rounds that to 1.
    row("WDFontSz below the floor", "WeekDay/WDFontSz", "0.2", "WFont", "Times New Roman , 1ﾎﾟｲﾝﾄ , Bold", "0.5");
    // With neither bold nor italic, the style part is empty, but the separator before it stays,
    // with its blank at the end.
    row("WDFontBd False", "WeekDay/WDFontBd", "False", "WFont", "Times New Roman , 10ﾎﾟｲﾝﾄ , ", "False");
    row("Holiday1 False", "Holiday/Holiday1", "False", "KyuBLG(0)", "0", "False");
    row("Holiday2 number", "Holiday/Holiday2", "1", "KyuBLG(1)", "1", "True");
    row("MaruFit True", "Holiday/MaruFit", "True", "MaruFit", "1", "True");
    row("Rokuyo missing", "Day/Rokuyo", nullptr, "Rokuyo", "0", "False");
    row("Rokuyo True", "Day/Rokuyo", "True", "Rokuyo", "1", "True");
    row("Kyureki damaged", "Day/Kyureki", "ja", "Kyureki", "0", "False");
    row("Kyureki True", "Day/Kyureki", "True", "Kyureki", "1", "True");
    row("Sekki missing", "Day/Sekki", nullptr, "Sekki", "0", "False");
    row("Sekki number", "Day/Sekki", "1", "Sekki", "1", "True");
    row("Zassetsu missing", "Day/Zassetsu", nullptr, "Zassetsu", "0", "False");
    row("Zassetsu True", "Day/Zassetsu", "True", "Zassetsu", "1", "True");
    row("Moon missing", "Day/Moon", nullptr, "Moon", "0", "False");
    row("Moon damaged", "Day/Moon", "ja", "Moon", "0", "False");
    row("Moon True", "Day/Moon", "True", "Moon", "1", "True");
    row("Memo1Flag first run 1", "Day/Memo1Flag", "1", "Check1", "1", "True");
    // A number other than 0 counts as True, so the first-run text "2" is saved in the common form.
    row("Memo2Flag first run 2", "Day/Memo2Flag", "2", "Check2", "1", "True");
    row("Memo2Flag 0", "Day/Memo2Flag", "0", "Check2", "0", "False");
    row("DayFont name kept", "Day/DayFont", "ＭＳ Ｐゴシック", "DFont", "ＭＳ Ｐゴシック , 18ﾎﾟｲﾝﾄ , ",
        "ＭＳ Ｐゴシック");
    row("DayFontSize 10.5", "Day/DayFontSize", "10.5", "DFont", "ＭＳ ゴシック , 11ﾎﾟｲﾝﾄ , ", "10.5");
    row("DayFontItlc True", "Day/DayFontItlc", "True", "DFont", "ＭＳ ゴシック , 18ﾎﾟｲﾝﾄ , Italic", "True");
    // Text without a number gives the floor of 0.5, shown as 1. In the next row the number at the
    // front of "8pt" is used and the unit is dropped on saving.
    row("MemoFontSz garbage", "Day/MemoFontSz", "gross", "MMFont", "ＭＳ Ｐ明朝 , 1ﾎﾟｲﾝﾄ , Bold", "0.5");
    row("MemoFontSz with unit", "Day/MemoFontSz", "8pt", "MMFont", "ＭＳ Ｐ明朝 , 8ﾎﾟｲﾝﾄ , Bold", "8");
    row("SatColor", "Day/SatColor", "16711680", "OPTCLT(0)", "16711680", "16711680");
    // Text that is no number falls back to the default 255, and OK then replaces the damaged text
    // with it.
    row("SunColor garbage", "Day/SunColor", "rot", "OPTCLT(1)", "255", "255");
    row("HolColor green", "Holiday/HolColor", "65280", "OPTCLT(2)", "65280", "65280");
    // -2147483640 is 0x80000008 read as a signed 32-bit number. It names a colour of the system
    // and not a fixed one, so it has to come back unchanged: saving the colour it shows at the
    // moment would tie the calendar to today's desktop colours.
    row("DayColor system colour", "Day/DayColor", "-2147483640", "OPTCLT(3)", "-2147483640", "-2147483640");
    row("DayColor button face", "Day/DayColor", "-2147483633", "OPTCLT(3)", "-2147483633", "-2147483633");
}

// Stores one key, builds the dialog, reads the control's state as text and presses OK without a
// change. It then checks what was written, so each row covers both the reading and the writing of
// its key.
void TestOptionsDialog::loadAndSave()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(QString, saved);

    const SettingKey *setting = keyNamed(key);
    QVERIFY2(setting, qPrintable(key));
    writeDefaultsExcept(setting);
    // A null text leaves the key out of the store, as writeDefaultsExcept has skipped it too.
    if (!stored.isNull())
        m_settings->save(*setting, stored);
    // The week start in use, as the open calendar took it from the settings.
    const int weekStart = m_settings->wholeNumber(Keys::WeekStart);
    // Turns a stored 9 into 0, as the row for Sunday expects. The dialog has to start on the same
    // day as the model, because this test allows no question on OK.
    m_model.setWeekStart(weekStart > 6 ? 0 : weekStart);

    HookLog log;
    auto dialog = open(log);
    QWidget *widget = dialog->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    // Each kind of control is turned into one text form: 1 or 0 for a button, the raw number for a
    // swatch and the content of a line edit. This way one column of expected texts serves all
    // rows.
    QString state;
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        state = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    else if (auto *swatch = dynamic_cast<ColourSwatch *>(widget))
        state = QString::number(swatch->value());
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        state = edit->text();
    QCOMPARE(state, shown);
    // The swatch has to paint the colour its number stands for. For the system colours this shows
    // that the number is resolved for display although it is kept as it is.
    if (auto *swatch = dynamic_cast<ColourSwatch *>(widget))
        QCOMPARE(swatch->palette().color(QPalette::Window), ColourValue::toColor(swatch->value()));

    // Calling the slot directly works without showing the dialog. With month and week start
    // unchanged, OK must save without asking, refresh the main window once and leave the program
    // running.
    dialog->okClicked();
    QVERIFY(m_messenger.questions.isEmpty());
    QVERIFY(m_messenger.plainMessages.isEmpty());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_settings->text(*setting), saved);
    QCOMPARE(log.setUps, 1);
    QCOMPARE(log.firstMonthShown, 1);
    QCOMPARE(log.endRequests, 0);
}

void TestOptionsDialog::yearLayoutOfNoButton_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("7") << "7";
    // Held to 16 bits it is no layout; cut to 16 bits it would be 1.
    QTest::newRow("65537, not wrapped to 1") << "65537";
    // -65535 is 1 less 65536, so its low 16 bits are also 1. Like 65537, it would select
    // YearLayout(1) if it were cut down instead of held to the range.
    QTest::newRow("-65535, not wrapped to 1") << "-65535";
}

// A number that fits none of the four buttons leaves them all unticked. OK then has no choice to
// save, so it gives a plain message, leaves the stored text as it was and goes on with the other
// keys.
void TestOptionsDialog::yearLayoutOfNoButton()
{
    QFETCH(QString, stored);
    writeDefaultsExcept(nullptr);
    m_settings->save(Keys::YearLayout, stored);
    // Stored as "1" so that saving is visible: it comes back as "True", which proves that OK went
    // on after the message about the layout.
    m_settings->save(Keys::MonthBlng, QStringLiteral("1"));
    HookLog log;
    auto dialog = open(log);
    for (int n = 0; n < 4; ++n)
        QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("YearLayout(%1)").arg(n))->isChecked());
    dialog->okClicked();
    QCOMPARE(m_messenger.plainMessages, QStringList { QStringLiteral("YearLayout Error!") });
    QCOMPARE(m_settings->text(Keys::YearLayout), stored);
    // Everything else is still saved.
    QCOMPARE(m_settings->text(Keys::MonthBlng), QStringLiteral("True"));
    QCOMPARE(m_settings->text(Keys::Start), QStringLiteral("2027年1月"));
}

// Damages the whole settings file at once, to show that loading and OK get through it and leave
// readable values behind. The single cases stand in loadAndSave_data.
void TestOptionsDialog::everyKeyDamaged()
{
    for (const SettingKey *key : Keys::firstRunOrder)
        m_settings->save(*key, QStringLiteral("\x01??, , ﾎﾟｲﾝﾄ"));
    // Keys read as numbers get one below the range of even a 64-bit integer, whose least value is
    // about minus 9.2 times 10 to the 18th. Reading it must fall back to a usable value and not
    // fail or wrap round.
    for (const SettingKey *key : { &Keys::Start, &Keys::NoCurrent, &Keys::LineH, &Keys::LineV })
        m_settings->save(*key, QStringLiteral("-99999999999999999999"));
    HookLog log;
    auto dialog = open(log);
    // With nothing readable in the store the defaults hold: layout 1, and Check4 ticked.
    QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("YearLayout(1)"))->isChecked());
    QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("Check4"))->isChecked());
    dialog->okClicked();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_messenger.plainMessages.isEmpty());
    // The damaged size holds no number, so it ends at the floor of 0.5.
    QCOMPARE(m_settings->text(Keys::DayFontSize), QStringLiteral("0.5"));
    QCOMPARE(m_settings->text(Keys::SunColor), QStringLiteral("255"));
    QCOMPARE(m_settings->text(Keys::YearLayout), QStringLiteral("1"));
}

// The font hook has no answer here, which means Cancel. The stored 10.5 is still exact after
// loading, but opening the chooser hands over the rounded 11, and from then on the dialog holds 11
// even though the choice was cancelled. The box looks the same before and after, since it showed
// 11 from the start.
void TestOptionsDialog::fontChooserCancelKeepsTheRoundedSize()
{
    writeDefaultsExcept(nullptr);
    m_settings->save(Keys::DayFontSize, QStringLiteral("10.5"));
    HookLog log;
    auto dialog = open(log);
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("DFont"));
    const QString before = box->text();
    QCOMPARE(dialog->fontSpec(OptionsDialog::DayFont).size, 10.5);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BtnFontD")), Qt::LeftButton);
    QCOMPARE(log.fontRequests.size(), 1);
    QCOMPARE(log.fontRequests.first().name, QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(log.fontRequests.first().size, 11.0);
    QCOMPARE(box->text(), before);
    dialog->okClicked();
    // Without the click on the button this would be 10.5, as the DayFontSize row of loadAndSave
    // shows.
    QCOMPARE(m_settings->text(Keys::DayFontSize), QStringLiteral("11"));
}

// A chosen font replaces name, size and both style flags of its box together, and OK writes them
// to four keys. Two boxes get different fonts, so a mix-up between their keys would show.
void TestOptionsDialog::fontChooserChoice()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    log.fontAnswer = FontSpec { QStringLiteral("IPAMincho"), 9, true, false };
    auto dialog = open(log);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BtnFontMM")), Qt::LeftButton);
    QCOMPARE(
        dialog->findChild<QLineEdit *>(QStringLiteral("MMFont"))->text(), QStringLiteral("IPAMincho , 9ﾎﾟｲﾝﾄ , Bold"));
    // The hook looks at the answer when it is called, so this font goes to the second click only.
    log.fontAnswer = FontSpec { QStringLiteral("Liberation Serif"), 10.5, false, true };
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BtnFontM")), Qt::LeftButton);
    // A size picked in the chooser is shown as it is. A 10.5 that was loaded from the settings
    // would read 11 here.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("MFont"))->text(),
        QStringLiteral("Liberation Serif , 10.5ﾎﾟｲﾝﾄ , Italic"));
    dialog->okClicked();
    QCOMPARE(m_settings->text(Keys::MemoFont), QStringLiteral("IPAMincho"));
    QCOMPARE(m_settings->text(Keys::MemoFontSz), QStringLiteral("9"));
    QCOMPARE(m_settings->text(Keys::MemoFontBd), QStringLiteral("True"));
    QCOMPARE(m_settings->text(Keys::MemoFontIc), QStringLiteral("False"));
    QCOMPARE(m_settings->text(Keys::MonthFont), QStringLiteral("Liberation Serif"));
    QCOMPARE(m_settings->text(Keys::MonthFontSz), QStringLiteral("10.5"));
    QCOMPARE(m_settings->text(Keys::MonthFontBd), QStringLiteral("False"));
    QCOMPARE(m_settings->text(Keys::MonthFontIc), QStringLiteral("True"));
    // The other boxes were not touched: their stored sizes come back as they were.
    QCOMPARE(m_settings->text(Keys::WDFontSz), QStringLiteral("10"));
}

void TestOptionsDialog::fontBoxDoubleClickOpensTheChooser()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    dialog->show();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(2);
    // A double click on the box has to reach the same hook as the button beside it, with the font
    // of this box. WFont lies on the 週 tab, which has index 2, so that tab is selected first.
    QTest::mouseDClick(dialog->findChild<QLineEdit *>(QStringLiteral("WFont")), Qt::LeftButton);
    QCOMPARE(log.fontRequests.size(), 1);
    QCOMPARE(log.fontRequests.first().name, QStringLiteral("Times New Roman"));
    QVERIFY(log.fontRequests.first().bold);
}

// Tests the real font chooser, without the dialog or its hooks. The machine needs the IPA,
// Liberation and Nimbus Sans fonts installed, and initTestCase must have set up the font
// substitutions.
void TestOptionsDialog::fontChooserDialog()
{
    const QStringList offered = FontChooser::offeredFamilies();
    QVERIFY(offered.contains(QStringLiteral("IPAGothic")));
    // The offered list may hold scalable text fonts only, each once. Qt adds the foundry in square
    // brackets when several make a family of the same name, so a bracket would mean that such a
    // name had slipped through uncut.
    for (const QString &family : offered) {
        QVERIFY2(QFontDatabase::isScalable(family), qPrintable(family));
        QVERIFY2(!QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol), qPrintable(family));
        QVERIFY2(!family.contains(QLatin1Char('[')), qPrintable(family));
        QCOMPARE(offered.count(family), 1);
    }
    // Two foundries make Nimbus Sans; Standard Symbols PS and D050000L hold symbols only.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Nimbus Sans [urw]")));
    QVERIFY(offered.contains(QStringLiteral("Nimbus Sans")));
    // Both forms of the name are tested: section cuts "D050000L [urw]" down to "D050000L", so the
    // font cannot come in under its short name either.
    for (const QString &family : QFontDatabase::families())
        if (family.startsWith(QLatin1String("Standard Symbols PS")) || family.startsWith(QLatin1String("D050000L")))
            QVERIFY2(!offered.contains(family) && !offered.contains(family.section(QLatin1String(" ["), 0, 0)),
                qPrintable(family));
    // A name from the settings that is not in the list is shown as the family that replaces it, so
    // that the list can select a row.
    QCOMPARE(FontChooser::shownFamily(QStringLiteral("ＭＳ ゴシック"), offered), QStringLiteral("IPAGothic"));
    QCOMPARE(FontChooser::shownFamily(QStringLiteral("Times New Roman"), offered), QStringLiteral("Liberation Serif"));

    int helps = 0;
    // The callback takes the place of the help window and counts its calls.
    FontChooser chooser(FontSpec { QStringLiteral("ＭＳ Ｐ明朝"), 11, true, false }, [&helps] { ++helps; });
    const FontSpec initial = chooser.chosen();
    // The chooser answers with the family it shows, not with the name it was given. Pressing OK in
    // it without a change can therefore alter the font name in the settings.
    QCOMPARE(initial.name, QStringLiteral("IPAPMincho"));
    QCOMPARE(initial.size, 11.0);
    QVERIFY(initial.bold);
    QVERIFY(!initial.italic);
    // No effects: nothing to tick.
    QVERIFY(chooser.findChildren<QCheckBox *>().isEmpty());
    auto *buttons = chooser.findChild<QDialogButtonBox *>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Help), Qt::LeftButton);
    QCOMPARE(helps, 1);

    // Row 1 of the style list is italic without bold, as the checks below confirm. The chooser
    // started as bold, so both flags have to change.
    chooser.findChild<QListWidget *>(QStringLiteral("Styles"))->setCurrentRow(1);
    auto *size = chooser.findChild<QLineEdit *>(QStringLiteral("Size"));
    size->setText(QStringLiteral("10.5"));
    QVERIFY(buttons->button(QDialogButtonBox::Ok)->isEnabled());
    QCOMPARE(chooser.chosen().size, 10.5);
    QVERIFY(!chooser.chosen().bold);
    QVERIFY(chooser.chosen().italic);
    // An empty box is no size, so OK has to go grey. Otherwise a font without a usable size could
    // reach the settings.
    size->clear();
    QVERIFY(!buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

// Clicks one swatch with the colour dialog cancelled and another with green chosen, then checks
// that OK writes the old number for the first and the new one for the second.
void TestOptionsDialog::colourChooser()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    dialog->show();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(3);
    auto *dayColour = dialog->findChild<ColourSwatch *>(QStringLiteral("OPTCLT(3)"));
    QTest::mouseClick(dayColour, Qt::LeftButton);
    QCOMPARE(log.colourRequests.size(), 1);
    // The colour dialog can show no system number, so it is given the colour that the palette has
    // for window text at the moment.
    QCOMPARE(log.colourRequests.first(), QApplication::palette().color(QPalette::WindowText));
    // Cancel keeps the system number itself, not the colour it was resolved to. As a signed number
    // it is the -2147483640 that is saved at the end.
    QCOMPARE(dayColour->value(), qint32(0x80000008u));

    log.colourAnswer = QColor(0, 255, 0);
    auto *saturday = dialog->findChild<ColourSwatch *>(QStringLiteral("OPTCLT(0)"));
    QTest::mouseClick(saturday, Qt::LeftButton);
    QCOMPARE(log.colourRequests.last(), QColor(0, 0, 255));
    QCOMPARE(saturday->palette().color(QPalette::Window), QColor(0, 255, 0));
    dialog->okClicked();
    // Green of 255 stands in the second byte, and 255 times 256 is 65280.
    QCOMPARE(m_settings->text(Keys::SatColor), QStringLiteral("65280"));
    QCOMPARE(m_settings->text(Keys::DayColor), QStringLiteral("-2147483640"));
}

// Unticking KyuBLG(0) disables the holiday swatch. The colour hook is ready with green, so a click
// that got through would show twice: in colourRequests and as 65280 in HolColor. A disabled swatch
// still has its old colour saved.
void TestOptionsDialog::disabledSwatchTakesNoClick()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    log.colourAnswer = QColor(0, 255, 0);
    auto dialog = open(log);
    dialog->show();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(3);
    QTest::mouseClick(dialog->findChild<QCheckBox *>(QStringLiteral("KyuBLG(0)")), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<ColourSwatch *>(QStringLiteral("OPTCLT(2)")), Qt::LeftButton);
    QVERIFY(log.colourRequests.isEmpty());
    dialog->okClicked();
    QCOMPARE(m_settings->text(Keys::HolColor), QStringLiteral("255"));
    QCOMPARE(m_settings->text(Keys::Holiday1), QStringLiteral("False"));
}

// The four combinations of the two boxes, so that each box is seen both ticked and unticked right
// after loading.
void TestOptionsDialog::holidayMarkEnabling_data()
{
    QTest::addColumn<QString>("colourMark");
    QTest::addColumn<QString>("circleMark");
    QTest::newRow("both") << "True"
                          << "True";
    QTest::newRow("colour only") << "True"
                                 << "False";
    QTest::newRow("circle only") << "False"
                                 << "True";
    QTest::newRow("neither") << "False"
                             << "False";
}

// The colour box governs the holiday colour frame and its swatch, and the circle box governs
// MaruFit. The rule must hold after loading as well as after each click.
void TestOptionsDialog::holidayMarkEnabling()
{
    QFETCH(QString, colourMark);
    QFETCH(QString, circleMark);
    writeDefaultsExcept(nullptr);
    m_settings->save(Keys::Holiday1, colourMark);
    m_settings->save(Keys::Holiday2, circleMark);
    HookLog log;
    auto dialog = open(log);
    dialog->show();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(3);
    auto *colourBox = dialog->findChild<QCheckBox *>(QStringLiteral("KyuBLG(0)"));
    auto *circleBox = dialog->findChild<QCheckBox *>(QStringLiteral("KyuBLG(1)"));
    auto *holidayFrame = dialog->findChild<QGroupBox *>(QStringLiteral("OPTCL(2)"));
    auto *swatch = dialog->findChild<ColourSwatch *>(QStringLiteral("OPTCLT(2)"));
    auto *maruFit = dialog->findChild<QCheckBox *>(QStringLiteral("MaruFit"));
    // Compares with the boxes as they are now, so the same check serves after each click. A
    // failing QCOMPARE leaves only the lambda, but QTest still counts the test as failed.
    const auto check = [&] {
        QCOMPARE(holidayFrame->isEnabled(), colourBox->isChecked());
        QCOMPARE(swatch->isEnabled(), colourBox->isChecked());
        QCOMPARE(maruFit->isEnabled(), circleBox->isChecked());
        // The other colour frames never grey out.
        QVERIFY(dialog->findChild<QGroupBox *>(QStringLiteral("OPTCL(1)"))->isEnabled());
    };
    QCOMPARE(colourBox->isChecked(), colourMark == QLatin1String("True"));
    check();
    // Colour, circle, colour: each box changes while the other stays. From "both", the pairs are
    // colour off with circle on, then both off, then colour on with circle off.
    QTest::mouseClick(colourBox, Qt::LeftButton);
    check();
    QTest::mouseClick(circleBox, Qt::LeftButton);
    check();
    QTest::mouseClick(colourBox, Qt::LeftButton);
    check();
}

void TestOptionsDialog::gridLineBoxesAgreeWithThePrint_data()
{
    // Includes forms that differ in how a number is read, such as " 1 " and "1.0", since the
    // window and the print could easily disagree there.
    QTest::addColumn<QString>("stored");
    for (const char *text : { "1", "0", "2", "-1", " 1 ", "1.0", "ja", "" })
        QTest::newRow(text) << QString::fromLatin1(text);
}

// The expected state is not written down but taken from the settings reader of the print. If
// either side begins to read the text in another way, the test fails.
void TestOptionsDialog::gridLineBoxesAgreeWithThePrint()
{
    QFETCH(QString, stored);
    writeDefaultsExcept(nullptr);
    m_settings->save(Keys::LineH, stored);
    m_settings->save(Keys::LineV, stored);
    // Read before OK, because OK replaces the stored text with 1 or 0.
    const MonthGridSettings grid = MonthGridSettings::read(*m_settings);
    HookLog log;
    auto dialog = open(log);
    QCOMPARE(dialog->findChild<QCheckBox *>(QStringLiteral("Check5"))->isChecked(), grid.month.horizontalLines);
    QCOMPARE(dialog->findChild<QCheckBox *>(QStringLiteral("Check6"))->isChecked(), grid.month.verticalLines);
    // OK keeps what the print drew.
    dialog->okClicked();
    QCOMPARE(MonthGridSettings::read(*m_settings).month.horizontalLines, grid.month.horizontalLines);
    QCOMPARE(MonthGridSettings::read(*m_settings).month.verticalLines, grid.month.verticalLines);
}

// The slider counts months from 24 before the start month, so position p is January 2025 plus p
// months. The middle is not the start: there are 24 months before it and 36 after it.
void TestOptionsDialog::startMonthSlider()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    auto *slider = dialog->findChild<QSlider *>(QStringLiteral("Slider1"));
    auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *hint = dialog->findChild<QLabel *>(QStringLiteral("Label4"));
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 60);
    QCOMPARE(slider->value(), 24);
    QCOMPARE(text->text(), QStringLiteral("2027年1月"));
    QVERIFY(text->isReadOnly());
    // Moving the slider must let waiting events run through the messenger. The count is compared
    // with an earlier one, since opening the dialog may have pumped events already.
    const int pumpsBefore = m_messenger.eventPumps;
    slider->setValue(0);
    QCOMPARE(text->text(), QStringLiteral("2025年1月"));
    QVERIFY(m_messenger.eventPumps > pumpsBefore);
    slider->setValue(60);
    QCOMPARE(text->text(), QStringLiteral("2030年1月"));
    // 35 months after January 2025 are two years and eleven months, which gives December 2027. It
    // tests the last month before a change of year.
    slider->setValue(35);
    QCOMPARE(text->text(), QStringLiteral("2027年12月"));
    QCOMPARE(dialog->chosenStartMonth(), QDate(2027, 12, 1));
    QCOMPARE(hint->text(), QStringLiteral("12ヶ月間作成可能です。"));
}

// The usual range is 24 months back and 36 forward, cut off at March 100 and September 9997. From
// June 9997 only 3 months are left forward; from January 101 the full 24 back would lead to
// January 99, so the range begins at March 100.
void TestOptionsDialog::startMonthSliderStaysInTheSupportedYears_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("ordinary") << QDate(2027, 1, 1) << QDate(2025, 1, 1) << QDate(2030, 1, 1);
    QTest::newRow("near the year 9999") << QDate(9997, 6, 1) << QDate(9995, 6, 1) << QDate(9997, 9, 1);
    QTest::newRow("the last start month") << QDate(9997, 9, 1) << QDate(9995, 9, 1) << QDate(9997, 9, 1);
    QTest::newRow("near the year 100") << QDate(101, 1, 1) << QDate(100, 3, 1) << QDate(104, 1, 1);
    QTest::newRow("the first start month") << QDate(100, 3, 1) << QDate(100, 3, 1) << QDate(103, 3, 1);
}

void TestOptionsDialog::startMonthSliderStaysInTheSupportedYears()
{
    QFETCH(QDate, start);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    writeDefaultsExcept(nullptr);
    // The period has to be set before the dialog is built, as the slider's range is made from it.
    m_model.fixPeriod(start);
    HookLog log;
    auto dialog = open(log);
    auto *slider = dialog->findChild<QSlider *>(QStringLiteral("Slider1"));
    auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("Text1"));
    QCOMPARE(text->text(), SettingText::fromMonth(start));
    QCOMPARE(dialog->chosenStartMonth(), start);
    // The ends are asked of the slider and not written as 0 and 60, because near the limits of the
    // supported years its range is shorter.
    slider->setValue(slider->minimum());
    QCOMPARE(dialog->chosenStartMonth(), first);
    slider->setValue(slider->maximum());
    QCOMPARE(dialog->chosenStartMonth(), last);
    QCOMPARE(text->text(), SettingText::fromMonth(last));
    // Walks through all positions, not just the two ends, so that no month between them falls
    // outside the supported years.
    for (int position = slider->minimum(); position <= slider->maximum(); ++position) {
        slider->setValue(position);
        QVERIFY2(CalendarPeriod::fitsSupportedYears(dialog->chosenStartMonth()), qPrintable(text->text()));
    }
}

// weekClicks are the day buttons pressed in turn, and slider position 24 means an unchanged month.
// The answers are used up in order, with true for Yes. The expected results are the questions
// asked, whether the settings were saved and whether the program was to end.
void TestOptionsDialog::questions_data()
{
    QTest::addColumn<QList<int>>("weekClicks");
    QTest::addColumn<int>("sliderPosition");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("ended");

    const QString week = QStringLiteral(
        "週の開始日が変更されています。変更を有効にするには、ぴこれだを再起動する必要があります。終了しますか？　"
        "（終了しない場合は週の開始日以外の変更された設定も無効です。）");
    const QString start = QStringLiteral(
        "作成開始年月が変更されています。変更を有効にするには、ぴこれだを再起動する必要があります。終了しますか？　"
        "（終了しない場合は作成開始年月以外の変更された設定も無効です。）");
    QTest::newRow("no change asks nothing") << QList<int> {} << 24 << QList<bool> {} << QStringList {} << true << false;
    // The clicks go to Monday and back to Sunday. A click sets the flag for a changed week start,
    // and returning to the loaded day does not clear it, so the question comes although nothing
    // differs in the end.
    QTest::newRow("back to the loaded day still asks")
        << QList<int> { 1, 0 } << 24 << QList<bool> { true } << QStringList { week } << true << true;
    QTest::newRow("week start No") << QList<int> { 1 } << 24 << QList<bool> { false } << QStringList { week } << false
                                   << false;
    QTest::newRow("start month Yes") << QList<int> {} << 30 << QList<bool> { true } << QStringList { start } << true
                                     << true;
    QTest::newRow("start month No") << QList<int> {} << 23 << QList<bool> { false } << QStringList { start } << false
                                    << false;
    // With both changed, the question about the week start comes before the one about the month.
    // One request to end serves for both.
    QTest::newRow("both Yes") << QList<int> { 6 } << 25 << QList<bool> { true, true } << QStringList { week, start }
                              << true << true;
    // The Yes to the first question saves nothing yet. Both answers are collected before anything
    // is written, so the later No still drops all changes.
    QTest::newRow("both, No to the second")
        << QList<int> { 6 } << 25 << QList<bool> { true, false } << QStringList { week, start } << false << false;
    QTest::newRow("No to the first asks no more")
        << QList<int> { 6 } << 25 << QList<bool> { false } << QStringList { week } << false << false;
}

// Changes the week start, the month and one plain setting, presses OK with prepared answers and
// checks the outcome on all sides: the questions, the hooks, the file and the running calendar.
void TestOptionsDialog::questions()
{
    QFETCH(QList<int>, weekClicks);
    QFETCH(int, sliderPosition);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, saved);
    QFETCH(bool, ended);

    writeDefaultsExcept(nullptr);
    // Puts the settings on disk before the first reading. Otherwise a later sync would change the
    // file by itself and the comparison after No would fail.
    m_settings->sync();
    const QByteArray before = readFile(m_settings->fileName());
    HookLog log;
    auto dialog = open(log);
    // Ticking the loaded day while the dialog is built must not count as a change by the user.
    QVERIFY(!dialog->weekStartFlag());
    dialog->show();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(2);
    for (int day : weekClicks)
        QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("Yobi(%1)").arg(day)), Qt::LeftButton);
    dialog->findChild<QSlider *>(QStringLiteral("Slider1"))->setValue(sliderPosition);
    // A change that only counts when saved.
    dialog->findChild<QCheckBox *>(QStringLiteral("Check5"))->setChecked(true);
    m_messenger.answers = answers;

    dialog->okClicked();
    QCOMPARE(m_messenger.questions, asked);
    QCOMPARE(m_messenger.beeps, asked.size());
    QCOMPARE(dialog->result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(log.endRequests, ended ? 1 : 0);
    QCOMPARE(log.setUps, saved ? 1 : 0);
    // The first month is shown again only if the program goes on. After an accepted ending this
    // would touch a window that has closed.
    QCOMPARE(log.firstMonthShown, saved && !ended ? 1 : 0);
    m_settings->sync();
    // After No the file has to be the same byte for byte, which covers keys that the test does not
    // name, and the ticked Check5 is lost with the rest.
    if (!saved) {
        QCOMPARE(readFile(m_settings->fileName()), before);
        QCOMPARE(m_model.weekStart(), 0);
        return;
    }
    QCOMPARE(m_settings->text(Keys::LineH), QStringLiteral("1"));
    // With several clicks the last one counts; without a click Sunday stays.
    const int chosenDay = weekClicks.isEmpty() ? 0 : weekClicks.last();
    QCOMPARE(m_settings->text(Keys::WeekStart), QString::number(chosenDay));
    // The running calendar keeps the week start its day table was laid out
    // with; the calendar of the next start takes the chosen day.
    QCOMPARE(m_model.weekStart(), 0);
    // A new document on the same settings plays the next start of the program. It shows that the
    // chosen day was not lost but only put off.
    CalendarDocument restarted(*m_settings, m_messenger, m_dir->path());
    restarted.fixPeriod();
    QCOMPARE(restarted.model().weekStart(), chosenDay);
    // The same sum as on the slider: position 30 gives July 2027, and 24 gives the unchanged
    // January.
    QCOMPARE(m_settings->month(Keys::Start), QDate(2025, 1, 1).addMonths(sliderPosition));
}

// No takes back the settings but not the month records, since the picture window writes into the
// record as soon as it stores. Undoing both together would lose a memo that the user has already
// confirmed.
void TestOptionsDialog::noLeavesSettingsButKeepsPictures()
{
    writeDefaultsExcept(nullptr);
    m_settings->sync();
    const QByteArray before = readFile(m_settings->fileName());
    HookLog log;
    auto dialog = open(log);
    dialog->show();
    // A picture and memo stored from the picture window meanwhile.
    MonthRecord &april = m_model.month(3);
    MonthPictureDialog picture(april, QDate(2027, 4, 1), m_messenger, {}, dialog.get());
    picture.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("花見"));
    picture.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QStringLiteral("/nowhere/sakura.jpg"));
    // Called directly in place of a click on OK, so the window need not run as a modal one.
    picture.store();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(2);
    QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("Yobi(2)")), Qt::LeftButton);
    // The answer to the week start question, which the click on Yobi(2) brings up.
    m_messenger.answers = { false };
    dialog->okClicked();
    m_settings->sync();
    QCOMPARE(readFile(m_settings->fileName()), before);
    QCOMPARE(april.monthMemo, QStringLiteral("花見"));
    QCOMPARE(april.pictureFile, QStringLiteral("/nowhere/sakura.jpg"));
}

// The user agrees to the restart, but the main window refuses to close. The new day is already
// saved for the next start, while the model has to keep the old one: its day table is laid out
// from Sunday, and a changed week start would put days under the wrong weekday.
void TestOptionsDialog::stayingAfterAFailedCloseKeepsTheDayTableLayout()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    log.endSucceeds = false;
    auto dialog = open(log);
    dialog->show();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(2);
    QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("Yobi(1)")), Qt::LeftButton);
    dialog->okClicked();
    QCOMPARE(log.endRequests, 1);
    QCOMPARE(m_settings->text(Keys::WeekStart), QStringLiteral("1"));
    // The running calendar keeps the week start its day table was laid out with.
    QCOMPARE(m_model.weekStart(), 0);
    // Since the program goes on, the first month is shown as after a plain OK. In questions, where
    // the ending succeeds, this count is 0.
    QCOMPARE(log.firstMonthShown, 1);
}

void TestOptionsDialog::monthListRows()
{
    writeDefaultsExcept(nullptr);
    // Set before the dialog is built, because the list takes its rows from the model at that
    // point.
    m_model.fixPeriod(QDate(2026, 10, 1));
    m_model.month(0).pictureFile = QStringLiteral("/pictures/oct.jpg");
    m_model.month(11).monthMemo = QStringLiteral("年度末");
    HookLog log;
    auto dialog = open(log);
    auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    QVERIFY(list);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("年月"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("画像データ"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("メモ"));
    QCOMPARE(list->topLevelItemCount(), 12);
    // Two digits of the year, a slash and the month without a leading zero. With a start in
    // October 2026, index 3 is January 2027, where the year changes.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("26/10"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("/pictures/oct.jpg"));
    QCOMPARE(list->topLevelItem(3)->text(0), QStringLiteral("27/1"));
    QCOMPARE(list->topLevelItem(11)->text(0), QStringLiteral("27/9"));
    QCOMPARE(list->topLevelItem(11)->text(2), QStringLiteral("年度末"));
}

// Row -1 stands for the empty part below the last month. An empty caption means that no window may
// open.
void TestOptionsDialog::monthListClickRule_data()
{
    QTest::addColumn<int>("pressRow");
    QTest::addColumn<int>("releaseRow");
    QTest::addColumn<QString>("opened");
    QTest::newRow("same row opens") << 3 << 3 << "画像とメモの設定（2027年4月）";
    QTest::newRow("first row opens") << 0 << 0 << "画像とメモの設定（2027年1月）";
    QTest::newRow("another row opens nothing") << 3 << 4 << "";
    QTest::newRow("empty part opens nothing") << -1 << -1 << "";
    QTest::newRow("press in the empty part, release on a row") << -1 << 2 << "";
}

// The picture window opens only when press and release hit the same month. Press and release are
// sent apart, so that they can land in different rows.
void TestOptionsDialog::monthListClickRule()
{
    QFETCH(int, pressRow);
    QFETCH(int, releaseRow);
    QFETCH(QString, opened);
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    dialog->show();
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"));
    tabs->setCurrentIndex(4);
    auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    // The places of the rows are not settled until the window is on the screen, and the clicks are
    // aimed at them.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Room below the last row for the empty part of the list.
    list->setFont(QFont(list->font().family(), 6));
    const auto placeOf = [list](int row) {
        // Three pixels below the last row, in the middle of the list.
        if (row < 0)
            return QPoint(list->viewport()->width() / 2, list->visualItemRect(list->topLevelItem(11)).bottom() + 3);
        return list->visualItemRect(list->topLevelItem(row)).center();
    };
    // Proves that the chosen point is inside the list and hits no row. If the rows filled the
    // list, the cases for the empty part would test nothing.
    QVERIFY(list->viewport()->rect().contains(placeOf(-1)));
    QVERIFY(!list->itemAt(placeOf(-1)));

    QString caption;
    // Has to be set up before the click. The picture window runs its own event loop inside the
    // release, so the test stands still there, and only this timer can read the caption and close
    // the window.
    QTimer::singleShot(0, this, [&caption] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->objectName() == "PIKOGM") {
            caption = modal->windowTitle();
            static_cast<QDialog *>(modal)->reject();
        }
    });
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, placeOf(pressRow));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, placeOf(releaseRow));
    // If no window opened, the timer is still waiting. It has to run here, because it refers to a
    // local variable that ends with this function.
    QCoreApplication::processEvents();
    QCOMPARE(caption, opened);
}

// Enters the same memo and picture twice, first with Cancel and then with OK. The first round
// shows that typing alone changes neither the record nor the list, the second that OK changes
// both.
void TestOptionsDialog::pictureWindowStoresIntoRecordAndRow()
{
    writeDefaultsExcept(nullptr);
    HookLog log;
    auto dialog = open(log);
    dialog->show();
    dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(4);
    auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QPoint april = list->visualItemRect(list->topLevelItem(3)).center();

    // Sets up the input for the next picture window and returns at once. The flag is copied into
    // the timer, since the parameter is gone by the time the timer runs. It must be called before
    // the click, which does not return until the picture window is closed.
    const auto answerWith = [this](bool ok) {
        QTimer::singleShot(0, this, [ok] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal && modal->objectName() == "PIKOGM");
            modal->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("一行目\n二行目"));
            modal->findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QStringLiteral("/pictures/april.jpg"));
            QTest::mouseClick(
                modal->findChild<QPushButton *>(ok ? QStringLiteral("Command2(0)") : QStringLiteral("Command2(1)")),
                Qt::LeftButton);
        });
    };
    answerWith(false);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, april);
    QCOMPARE(m_model.month(3).monthMemo, QString());
    QCOMPARE(list->topLevelItem(3)->text(2), QString());
    m_messenger.informations.clear();

    answerWith(true);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, april);
    QCOMPARE(m_model.month(3).monthMemo, QStringLiteral("一行目\n二行目"));
    QCOMPARE(m_model.month(3).pictureFile, QStringLiteral("/pictures/april.jpg"));
    QCOMPARE(list->topLevelItem(3)->text(1), QStringLiteral("/pictures/april.jpg"));
    QCOMPARE(list->topLevelItem(3)->text(2), QStringLiteral("一行目\n二行目"));
    // After the picture window the focus goes to the tab bar and not back to the list.
    QCOMPARE(dialog->focusWidget(), dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->tabBar());

    // Cancel in the options window keeps what the picture window stored.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BtnCancel")), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(m_model.month(3).pictureFile, QStringLiteral("/pictures/april.jpg"));
    QCOMPARE(log.setUps, 0);
}

// Drives the real main window in two rounds: an OK that is shown at once, then a new week start
// that ends the program. The options window is modal, so its input has to be queued in a timer
// before each trigger.
void TestOptionsDialog::mainWindowRefreshAndRestart()
{
    // The temporary folder is also the data folder of the main window, so the holiday file has to
    // be there before startUp.
    QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        m_dir->filePath(QStringLiteral("Holiday.ini")));
    m_settings->save(Keys::Start, QStringLiteral("2027年1月"));
    MainWindow window(*m_settings, m_messenger, m_dir->path());
    window.startUp();
    window.show();
    QAction *options = window.findChild<QAction *>(QStringLiteral("m_MENU_OPT"));
    QVERIFY(options);
    QCOMPARE(window.monthView()->tabStrip()->tabText(0), QStringLiteral("Jan."));

    // Japanese month and weekday names, OK: the main window shows them at once.
    QTimer::singleShot(0, this, [] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal && modal->objectName() == "PIKOOPT");
        modal->findChild<QRadioButton *>(QStringLiteral("TukiBLG(0)"))->setChecked(true);
        modal->findChild<QRadioButton *>(QStringLiteral("YobiBLG(0)"))->setChecked(true);
        modal->findChild<ColourSwatch *>(QStringLiteral("OPTCLT(0)"))->setValue(65280);
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    // Moves away from the first month, so that the return to tab 1 after OK can be seen. Selected
    // tabs count from 1, while the tab strip's own indexes count from 0.
    window.monthView()->selectTab(4);
    options->trigger();
    QCOMPARE(window.monthView()->tabStrip()->tabText(0), QStringLiteral("１月"));
    QCOMPARE(window.monthView()->weekdayBox(0)->text(), QStringLiteral("日"));
    QCOMPARE(window.monthView()->selectedTab(), 1);
    // 2 January 2027 is a Saturday, in cell 6 of the first month.
    QCOMPARE(window.monthView()->cell(6)->numberColour(), QColor(0, 255, 0));
    QCOMPARE(window.monthView()->weekdayBox(6)->palette().color(QPalette::Text), QColor(0, 255, 0));
    QVERIFY(!window.hasClosed());

    // A new week start and Yes: the program ends through its closing sequence.
    QVERIFY(window.document().apply({ QStringLiteral("月のメモ"),
        [](CalendarModel &model) { model.month(3).monthMemo = QStringLiteral("四月"); } }));
    QTimer::singleShot(0, this, [] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal && modal->objectName() == "PIKOOPT");
        QTest::mouseClick(modal->findChild<QRadioButton *>(QStringLiteral("Yobi(1)")), Qt::LeftButton);
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    // One Yes for the question about the week start. The closing itself is expected to ask nothing
    // more.
    m_messenger.answers = { true };
    options->trigger();
    QCOMPARE(m_messenger.questions.size(), 1);
    QVERIFY(window.hasClosed());
    QVERIFY(!window.isVisible());
    // The day is saved before the program ends, or the next start would come up with the old one.
    QCOMPARE(m_settings->text(Keys::WeekStart), QStringLiteral("1"));
    QVERIFY(readFile(m_dir->filePath(QStringLiteral("PIKO.CSV"))).contains("\x8e\x6c\x8c\x8e")); // 四月 in CP932
}

// The same refusal as in stayingAfterAFailedCloseKeepsTheDayTableLayout, but with the real main
// window. The calendar was laid out from Monday and Sunday is now saved, yet the weekday names
// must go on matching the dates below them.
void TestOptionsDialog::refusedRestartKeepsTheHeaderWithTheGrid()
{
    QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        m_dir->filePath(QStringLiteral("Holiday.ini")));
    m_settings->save(Keys::Start, QStringLiteral("2027年1月"));
    m_settings->save(Keys::WeekStart, QStringLiteral("1"));
    MainWindow window(*m_settings, m_messenger, m_dir->path());
    window.startUp();
    window.show();
    // The day data cannot be saved: a folder stands where the file goes.
    QFile::remove(m_dir->filePath(QStringLiteral("PIKO.CSV")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("PIKO.CSV")));
    QTimer::singleShot(0, this, [] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal && modal->objectName() == "PIKOOPT");
        QTest::mouseClick(modal->findChild<QRadioButton *>(QStringLiteral("Yobi(0)")), Qt::LeftButton);
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    // Yes to the restart, then No to ending without the data saved.
    m_messenger.answers = { true, false };
    window.findChild<QAction *>(QStringLiteral("m_MENU_OPT"))->trigger();
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(!window.hasClosed());
    // The new day stays saved for the next start, although the window remains open with the old
    // layout.
    QCOMPARE(m_settings->text(Keys::WeekStart), QStringLiteral("0"));
    const QStringList names = weekdayNames(false);
    // Each heading is compared with the weekday of the date in its column. The numbers count from
    // 1 for Sunday and the names from 0, hence the minus 1: the first column is Monday, number 2,
    // and takes names[1].
    for (int column = 0; column < 7; ++column)
        QCOMPARE(window.monthView()->weekdayBox(column)->text(),
            names[weekdayNumber(window.monthView()->gridStartDate().addDays(column)) - 1]);
    // Without this the loop would also pass if header and grid had both moved to Sunday. The grid
    // has to start on a Monday still, which is number 2.
    QCOMPARE(weekdayNumber(window.monthView()->gridStartDate()), 2);
}

// Creates the QApplication that the widgets need and runs the test class. The moc file is included
// below because a class with Q_OBJECT that is defined in a .cpp file needs its generated code in
// the same place.
QTEST_MAIN(TestOptionsDialog)
#include "tst_optionsdialog.moc"
