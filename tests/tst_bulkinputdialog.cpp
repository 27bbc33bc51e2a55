// SPDX-License-Identifier: MIT
#include "core/bulkinput.h"
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "tests/boxmessenger.h"
#include "ui/common/twips.h"
#include "ui/monthview/bulkinputdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using Dates = QList<QDate>;

class TestBulkInputDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stateAtOpening_data();
    void stateAtOpening();
    void windowAtOpening();
    void okEnabling_data();
    void okEnabling();
    void weekBoxesFollowTheMode();
    void actionButtonsAndMemoControls();
    void memoLineButtons();
    void question_data();
    void question();
    void daysChanged_data();
    void daysChanged();
    void memoSetting_data();
    void memoSetting();
    void answeringNoChangesNothing();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void helpOpensContextSeven();

private:
    void openDialog();
    QAbstractButton *button(const QString &name) { return m_dialog->findChild<QAbstractButton *>(name); }
    void click(const QStringList &names);
    int changedCells() const;

    CalendarModel m_model;
    CalendarModel m_before;
    std::unique_ptr<CalendarHistory> m_history;
    BoxMessenger m_messenger;
    int m_refreshes = 0;
    int m_busyDuringRefresh = 0;
    QList<int> m_helpContexts;
    std::unique_ptr<QWidget> m_mainWindow;
    std::unique_ptr<BulkInputDialog> m_dialog;
};

void TestBulkInputDialog::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
}

void TestBulkInputDialog::init()
{
    // April 2000 to March 2001; the first grid starts on Sunday 26 March 2000
    // and the last one shows 1 to 7 April 2001 after the period.
    m_model = CalendarModel();
    m_model.setWeekStart(0);
    m_model.fixPeriod(QDate(2000, 4, 1));
    QCOMPARE(m_model.firstCellDate(), QDate(2000, 3, 26));
    m_messenger = BoxMessenger();
    m_refreshes = 0;
    m_busyDuringRefresh = 0;
    m_helpContexts.clear();
    m_dialog.reset();
    m_history = std::make_unique<CalendarHistory>(m_model);
    m_mainWindow = std::make_unique<QWidget>();
    m_mainWindow->show();
}

void TestBulkInputDialog::openDialog()
{
    m_before = m_model;
    m_dialog = std::make_unique<BulkInputDialog>(
        m_messenger, [this](const CalendarEdit &edit) { return m_history->apply(edit); },
        [this] {
            ++m_refreshes;
            m_busyDuringRefresh = m_messenger.busyDepth;
        },
        [this](int context) { m_helpContexts << context; }, m_mainWindow.get());
    m_dialog->show();
}

void TestBulkInputDialog::click(const QStringList &names)
{
    for (const QString &name : names) {
        QAbstractButton *b = button(name);
        QVERIFY2(b, qPrintable(name));
        // On the indicator: the text may not fill the whole control.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
}

int TestBulkInputDialog::changedCells() const
{
    int changed = 0;
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        const DayCell &a = m_model.cell(i);
        const DayCell &b = m_before.cell(i);
        if (a.flag != b.flag || a.memo1 != b.memo1 || a.memo2 != b.memo2)
            ++changed;
    }
    return changed;
}

void TestBulkInputDialog::stateAtOpening_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("placeTwips");

    QTest::newRow("Option1(0)") << "Option1(0)"
                                << "毎週" << true << true << QPoint(300, 180);
    QTest::newRow("Option1(1)") << "Option1(1)"
                                << "指定" << false << true << QPoint(300, 480);
    const char *weeks[] = { "第一", "第二", "第三", "第四" };
    const int weekLefts[] = { 435, 1245, 2040, 2835 };
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("AWhen(%1)").arg(i + 1);
        QTest::newRow(qPrintable(name)) << name << QString::fromUtf8(weeks[i]) << false << false
                                        << QPoint(weekLefts[i], 840);
    }
    const char *days[] = { "日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日" };
    const int dayLefts[] = { 180, 1200, 2220, 3240 };
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("AWhen2(%1)").arg(i);
        QTest::newRow(qPrintable(name)) << name << QString::fromUtf8(days[i]) << (i == 0 || i == 6) << true
                                        << QPoint(dayLefts[i % 4], i < 4 ? 1440 : 1800);
    }
    QTest::newRow("ADo(0)") << "ADo(0)"
                            << "休日にする" << false << true << QPoint(360, 2340);
    QTest::newRow("ADo(1)") << "ADo(1)"
                            << "平日にする" << false << true << QPoint(360, 2640);
    QTest::newRow("ADo(2)") << "ADo(2)"
                            << "メモ設定" << false << true << QPoint(360, 2940);
    QTest::newRow("Mm1(0)") << "Mm1(0)"
                            << "メモ１" << true << false << QPoint(180 + 1080, 2940 + 300);
    QTest::newRow("Mm1(1)") << "Mm1(1)"
                            << "メモ２" << false << false << QPoint(180 + 2100, 2940 + 300);
    QTest::newRow("BtnOK") << "BtnOK"
                           << "OK" << false << true << QPoint(780, 4260);
    QTest::newRow("BtnCancel") << "BtnCancel"
                               << "ｷｬﾝｾﾙ" << false << true << QPoint(1920, 4260);
    QTest::newRow("BtnHelp") << "BtnHelp"
                             << "ヘルプ(&H)" << false << true << QPoint(3060, 4260);
}

void TestBulkInputDialog::stateAtOpening()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(QPoint, placeTwips);
    openDialog();
    QAbstractButton *b = button(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->isChecked(), checked);
    QCOMPARE(b->isEnabled(), enabled);
    const QPoint place = b->mapTo(m_dialog.get(), QPoint(0, 0));
    QCOMPARE(place, QPoint(Twips::toPixelsX(placeTwips.x()), Twips::toPixelsY(placeTwips.y())));
    // The caption is never cut off.
    if (qobject_cast<QPushButton *>(b)) {
        const int textWidth = b->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
        QVERIFY2(textWidth + 8 <= b->width(), qPrintable(QString::number(textWidth)));
    } else {
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(QString::number(b->sizeHint().width())));
    }
}

void TestBulkInputDialog::windowAtOpening()
{
    openDialog();
    QCOMPARE(m_dialog->objectName(), QStringLiteral("PIKOAUTO"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("休日の一括入力"));
    QCOMPARE(m_dialog->size(), Twips::toPixels(QSize(4215, 4680)));
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    QVERIFY(!(m_dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(m_dialog->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(m_dialog->frameGeometry().topLeft(), QPoint(Twips::toPixelsX(1920), Twips::toPixelsY(1710)));
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QCOMPARE(QApplication::focusWidget(), button(QStringLiteral("BtnOK")));
    QVERIFY(static_cast<QPushButton *>(button(QStringLiteral("BtnOK")))->isDefault());

    auto *frame3 = m_dialog->findChild<QWidget *>(QStringLiteral("Frame3"));
    QVERIFY(frame3 && !frame3->isEnabled());
    QCOMPARE(frame3->geometry(), Twips::toPixels(180, 2940, 3855, 1095));
    auto *frame1 = m_dialog->findChild<QWidget *>(QStringLiteral("Frame1"));
    QVERIFY(frame1);
    QCOMPARE(frame1->geometry(), Twips::toPixels(180, 480, 3795, 795));
    QVERIFY(m_dialog->findChild<QWidget *>(QStringLiteral("Frame2")));
    auto *label = m_dialog->findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label && !label->isEnabled());
    QCOMPARE(label->text(), QStringLiteral("メモ１"));
    auto *memo = m_dialog->findChild<QLineEdit *>(QStringLiteral("Memo1"));
    QVERIFY(memo && !memo->isEnabled() && memo->text().isEmpty());
    QCOMPARE(memo->mapTo(m_dialog.get(), QPoint(0, 0)), QPoint(Twips::toPixelsX(1260), Twips::toPixelsY(3600)));

    // Enter presses OK.
    m_messenger.answers << false;
    QTest::keyClick(m_dialog.get(), Qt::Key_Return);
    QCOMPARE(m_messenger.questions.size(), 1);
}

void TestBulkInputDialog::okEnabling_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("at opening") << QStringList {} << true;
    QTest::newRow("all weekdays unchecked") << QStringList { "AWhen2(0)", "AWhen2(6)" } << false;
    QTest::newRow("one weekday left") << QStringList { "AWhen2(0)" } << true;
    QTest::newRow("weekday checked again") << QStringList { "AWhen2(0)", "AWhen2(6)", "AWhen2(3)" } << true;
    QTest::newRow("指定 without a week") << QStringList { "Option1(1)" } << false;
    QTest::newRow("指定 with 第四") << QStringList { "Option1(1)", "AWhen(4)" } << true;
    QTest::newRow("指定, week unchecked again") << QStringList { "Option1(1)", "AWhen(4)", "AWhen(4)" } << false;
    QTest::newRow("指定 with a week, no weekday")
        << QStringList { "Option1(1)", "AWhen(2)", "AWhen2(0)", "AWhen2(6)" } << false;
    QTest::newRow("back to 毎週 without a week") << QStringList { "Option1(1)", "Option1(0)" } << true;
    QTest::newRow("disabled week box ignores the click") << QStringList { "AWhen(1)", "Option1(1)" } << false;
    QTest::newRow("the action plays no part") << QStringList { "AWhen2(0)", "AWhen2(6)", "ADo(2)" } << false;
    QTest::newRow("memo setting") << QStringList { "ADo(2)", "Mm1(1)" } << true;
}

void TestBulkInputDialog::okEnabling()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, enabled);
    openDialog();
    click(clicks);
    QCOMPARE(button(QStringLiteral("BtnOK"))->isEnabled(), enabled);
    QCOMPARE(BulkInput::okEnabled(m_dialog->choice()), enabled);
}

void TestBulkInputDialog::weekBoxesFollowTheMode()
{
    openDialog();
    click({ "Option1(1)", "AWhen(1)", "AWhen(3)" });
    for (int week = 1; week <= 4; ++week)
        QVERIFY(button(QStringLiteral("AWhen(%1)").arg(week))->isEnabled());
    QVERIFY(!button(QStringLiteral("Option1(0)"))->isChecked());

    click({ "Option1(0)" });
    for (int week = 1; week <= 4; ++week) {
        QAbstractButton *box = button(QStringLiteral("AWhen(%1)").arg(week));
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->isChecked(), week == 1 || week == 3);
    }
    QVERIFY(!button(QStringLiteral("Option1(1)"))->isChecked());
    QVERIFY(m_dialog->choice().everyWeek);
}

void TestBulkInputDialog::actionButtonsAndMemoControls()
{
    openDialog();
    const QStringList memoControls = { "Mm1(0)", "Mm1(1)", "Label1", "Memo1", "Frame3" };
    auto memoEnabled = [&](bool expected) {
        for (const QString &name : memoControls) {
            auto *w = m_dialog->findChild<QWidget *>(name);
            QVERIFY2(w && w->isEnabled() == expected, qPrintable(name));
        }
    };
    click({ "ADo(0)" });
    QVERIFY(button(QStringLiteral("ADo(0)"))->isChecked());
    memoEnabled(false);
    click({ "ADo(2)" });
    QVERIFY(!button(QStringLiteral("ADo(0)"))->isChecked());
    QVERIFY(button(QStringLiteral("ADo(2)"))->isChecked());
    memoEnabled(true);
    click({ "ADo(1)" });
    QVERIFY(!button(QStringLiteral("ADo(2)"))->isChecked());
    QVERIFY(button(QStringLiteral("ADo(1)"))->isChecked());
    memoEnabled(false);
    QCOMPARE(m_dialog->choice().action, BulkInputChoice::Action::WorkingDay);
}

void TestBulkInputDialog::memoLineButtons()
{
    openDialog();
    auto *label = m_dialog->findChild<QLabel *>(QStringLiteral("Label1"));
    click({ "ADo(2)", "Mm1(1)" });
    QVERIFY(!button(QStringLiteral("Mm1(0)"))->isChecked());
    QVERIFY(button(QStringLiteral("Mm1(1)"))->isChecked());
    QCOMPARE(label->text(), QStringLiteral("メモ２"));
    click({ "Mm1(0)" });
    QVERIFY(!button(QStringLiteral("Mm1(1)"))->isChecked());
    QCOMPARE(label->text(), QStringLiteral("メモ１"));
}

void TestBulkInputDialog::question_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("memoText");
    QTest::addColumn<QString>("question");
    QTest::newRow("OK right after opening")
        << QStringList {} << QString() << "毎週日曜日と土曜日を平日にします。よろしいですか？";
    QTest::newRow("first and third weeks, holidays") << QStringList { "Option1(1)", "AWhen(3)", "AWhen(1)",
        "ADo(0)" } << QString() << "第一、第三日曜日と土曜日を休日にします。よろしいですか？";
    QTest::newRow("memo line 1 on Sundays") << QStringList { "AWhen2(6)", "ADo(2)" } << "定休日"
                                            << "毎週日曜日のメモ１を「定休日」にします。よろしいですか？";
    QTest::newRow("memo line 2, empty text") << QStringList { "ADo(2)", "Mm1(1)" } << QString()
                                             << "毎週日曜日と土曜日のメモ２を「」にします。よろしいですか？";
    QTest::newRow("working days chosen") << QStringList { "ADo(0)", "ADo(1)" } << QString()
                                         << "毎週日曜日と土曜日を平日にします。よろしいですか？";
    QTest::newRow("weekdays in index order") << QStringList { "AWhen2(6)", "AWhen2(0)", "AWhen2(5)", "AWhen2(1)",
        "ADo(0)" } << QString() << "毎週月曜日と金曜日を休日にします。よろしいですか？";
    QTest::newRow("back to 毎週 keeps week marks out") << QStringList { "Option1(1)", "AWhen(2)", "Option1(0)",
        "ADo(0)" } << QString() << "毎週日曜日と土曜日を休日にします。よろしいですか？";
    QTest::newRow("all four weeks") << QStringList { "Option1(1)", "AWhen(4)", "AWhen(2)", "AWhen(1)", "AWhen(3)",
        "AWhen2(6)" } << QString() << "第一、第二、第三、第四日曜日を平日にします。よろしいですか？";
    QTest::newRow("memo text typed, then another action") << QStringList { "ADo(2)", "ADo(0)" } << "休み"
                                                          << "毎週日曜日と土曜日を休日にします。よろしいですか？";
}

void TestBulkInputDialog::question()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, memoText);
    QFETCH(QString, question);
    openDialog();
    click(clicks);
    auto *memo = m_dialog->findChild<QLineEdit *>(QStringLiteral("Memo1"));
    memo->setText(memoText);
    QCOMPARE(BulkInput::question(m_dialog->choice()), question);

    m_messenger.answers << false;
    click({ "BtnOK" });
    QCOMPARE(m_messenger.questions, QStringList { question });
    QVERIFY(m_messenger.beeps >= 1);
}

void TestBulkInputDialog::daysChanged_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<qint16>("startFlag");
    QTest::addColumn<qint16>("newFlag");
    QTest::addColumn<int>("count");
    QTest::addColumn<Dates>("changed");
    QTest::addColumn<Dates>("unchanged");

    QTest::newRow("OK at opening: weekends become working days")
        << QStringList {} << qint16(-1) << qint16(0) << 106
        << Dates { { 2000, 3, 26 }, { 2000, 4, 1 }, { 2000, 4, 2 }, { 2001, 3, 31 } }
        << Dates { { 2000, 3, 27 }, { 2000, 3, 31 }, { 2001, 3, 30 }, { 2001, 4, 1 }, { 2001, 4, 7 } };
    QTest::newRow("first and third Sundays become holidays")
        << QStringList { "AWhen2(6)", "Option1(1)", "AWhen(1)", "AWhen(3)", "ADo(0)" } << qint16(0) << qint16(-1) << 24
        << Dates { { 2000, 4, 2 }, { 2000, 4, 16 }, { 2000, 5, 7 }, { 2001, 3, 4 }, { 2001, 3, 18 } }
        << Dates { { 2000, 3, 26 }, { 2000, 4, 9 }, { 2000, 4, 1 }, { 2000, 4, 15 }, { 2000, 4, 30 }, { 2001, 4, 1 } };
    QTest::newRow("fourth Mondays, leading 27 March included, 29th never")
        << QStringList { "AWhen2(0)", "AWhen2(6)", "AWhen2(1)", "Option1(1)", "AWhen(4)", "ADo(0)" } << qint16(0)
        << qint16(-1) << 13 << Dates { { 2000, 3, 27 }, { 2000, 4, 24 }, { 2000, 5, 22 }, { 2001, 3, 26 } }
        << Dates { { 2000, 5, 29 }, { 2000, 7, 31 }, { 2000, 10, 30 }, { 2001, 1, 29 }, { 2000, 4, 17 },
               { 2001, 4, 2 } };
    QTest::newRow("memo controls left disabled mark holidays")
        << QStringList { "AWhen2(6)", "ADo(0)" } << qint16(0) << qint16(-1) << 53
        << Dates { { 2000, 3, 26 }, { 2001, 3, 25 } } << Dates { { 2001, 4, 1 }, { 2000, 4, 1 } };
}

void TestBulkInputDialog::daysChanged()
{
    QFETCH(QStringList, clicks);
    QFETCH(qint16, startFlag);
    QFETCH(qint16, newFlag);
    QFETCH(int, count);
    QFETCH(Dates, changed);
    QFETCH(Dates, unchanged);
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        m_model.cell(i).flag = startFlag;
        m_model.cell(i).memo1 = QStringLiteral("一");
        m_model.cell(i).memo2 = QStringLiteral("二");
    }
    openDialog();
    click(clicks);
    click({ "BtnOK" });

    QCOMPARE(m_messenger.questions.size(), 1);
    QCOMPARE(changedCells(), count);
    for (const QDate &d : changed)
        QVERIFY2(m_model.cellAt(d)->flag == newFlag, qPrintable(d.toString(Qt::ISODate)));
    for (const QDate &d : unchanged)
        QVERIFY2(m_model.cellAt(d)->flag == startFlag, qPrintable(d.toString(Qt::ISODate)));
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        QCOMPARE(m_model.cell(i).memo1, QStringLiteral("一"));
        QCOMPARE(m_model.cell(i).memo2, QStringLiteral("二"));
    }
    QCOMPARE(m_refreshes, 1);
    QCOMPARE(m_busyDuringRefresh, 1);
    QCOMPARE(m_messenger.busyCount, 1);
    QCOMPARE(m_messenger.busyDepth, 0);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
}

void TestBulkInputDialog::memoSetting_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("memo line 1 of Sundays") << QStringList { "AWhen2(6)", "ADo(2)" } << "定休日" << 1 << 53;
    QTest::newRow("memo line 2 of weekends") << QStringList { "ADo(2)", "Mm1(1)" } << "週末" << 2 << 106;
    QTest::newRow("empty text empties line 1") << QStringList { "ADo(2)" } << QString() << 1 << 106;
    QTest::newRow("second and fourth Wednesdays, line 2") << QStringList { "AWhen2(0)", "AWhen2(6)", "AWhen2(3)",
        "Option1(1)", "AWhen(2)", "AWhen(4)", "ADo(2)", "Mm1(1)" }
                                                          << "会議" << 2 << 24;
}

void TestBulkInputDialog::memoSetting()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, count);
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        m_model.cell(i).flag = qint16(i % 2 ? -1 : 0);
        m_model.cell(i).memo1 = QStringLiteral("元一");
        m_model.cell(i).memo2 = QStringLiteral("元二");
    }
    openDialog();
    click(clicks);
    m_dialog->findChild<QLineEdit *>(QStringLiteral("Memo1"))->setText(text);
    click({ "BtnOK" });

    QCOMPARE(changedCells(), count);
    int matched = 0;
    for (int i = 0; i < CalendarModel::DayCount; ++i) {
        const DayCell &now = m_model.cell(i);
        QCOMPARE(now.flag, m_before.cell(i).flag);
        const QString &changedLine = line == 1 ? now.memo1 : now.memo2;
        const QString &otherLine = line == 1 ? now.memo2 : now.memo1;
        QCOMPARE(otherLine, line == 1 ? QStringLiteral("元二") : QStringLiteral("元一"));
        if (changedLine == text)
            ++matched;
    }
    QCOMPARE(matched, count);
    // After the period's last day nothing changes.
    QCOMPARE(m_model.cellAt(QDate(2001, 4, 1))->memo1, QStringLiteral("元一"));
    QCOMPARE(m_model.cellAt(QDate(2001, 4, 1))->memo2, QStringLiteral("元二"));
}

void TestBulkInputDialog::answeringNoChangesNothing()
{
    openDialog();
    click({ "Option1(1)", "AWhen(2)", "AWhen2(3)", "ADo(2)", "Mm1(1)" });
    m_dialog->findChild<QLineEdit *>(QStringLiteral("Memo1"))->setText(QStringLiteral("休"));
    const BulkInputChoice chosen = m_dialog->choice();
    m_messenger.answers << false;
    click({ "BtnOK" });

    QCOMPARE(m_messenger.questions.size(), 1);
    QCOMPARE(changedCells(), 0);
    QCOMPARE(m_refreshes, 0);
    QCOMPARE(m_messenger.busyCount, 0);
    QVERIFY(m_dialog->isVisible());
    const BulkInputChoice kept = m_dialog->choice();
    QCOMPARE(kept.everyWeek, chosen.everyWeek);
    QVERIFY(kept.weeks == chosen.weeks);
    QVERIFY(kept.weekdays == chosen.weekdays);
    QCOMPARE(kept.action, chosen.action);
    QCOMPARE(kept.memoLine, 2);
    QCOMPARE(kept.memoText, QStringLiteral("休"));

    // Asked again, Yes goes through.
    click({ "BtnOK" });
    QCOMPARE(m_messenger.questions.size(), 2);
    QVERIFY(changedCells() > 0);
    QVERIFY(!m_dialog->isVisible());
}

void TestBulkInputDialog::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("ｷｬﾝｾﾙ") << "cancel";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
}

void TestBulkInputDialog::cancelChangesNothing()
{
    QFETCH(QString, how);
    openDialog();
    click({ "ADo(0)" });
    if (how == QLatin1String("cancel"))
        click({ "BtnCancel" });
    else if (how == QLatin1String("escape"))
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    else
        QVERIFY(m_dialog->close());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_messenger.questions.isEmpty());
    QCOMPARE(changedCells(), 0);
    QCOMPARE(m_refreshes, 0);
}

void TestBulkInputDialog::helpOpensContextSeven()
{
    openDialog();
    click({ "BtnHelp" });
    QCOMPARE(m_helpContexts, QList<int> { 7 });
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_messenger.questions.isEmpty());
}

QTEST_MAIN(TestBulkInputDialog)
#include "tst_bulkinputdialog.moc"
