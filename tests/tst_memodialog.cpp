// SPDX-License-Identifier: MIT
#include "core/calendarhistory.h"
#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "ui/common/twips.h"
#include "ui/monthview/memodialog.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

// Types as an input method commits: the memo lines are Japanese.
static void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// A main window stand-in: one day cell with its two memo labels.
struct CellStandIn
{
    CellStandIn()
    {
        window.setGeometry(40, 30, 400, 300);
        panel = new QWidget(&window);
        panel->setObjectName(QStringLiteral("SSPanel1(9)"));
        panel->setGeometry(Twips::toPixels(180 + 1080 * 2, 780 + 780, 1035, 735));
        m1 = new QLabel(QStringLiteral("old 1"), panel);
        m2 = new QLabel(QStringLiteral("old 2"), panel);
        window.show();
    }
    QWidget window;
    QWidget *panel;
    QLabel *m1;
    QLabel *m2;
};

// A window manager that frames the window only some time after it is shown:
// until then it tells no frame.
class LateFramedDialog : public MemoDialog
{
public:
    using MemoDialog::MemoDialog;
    std::optional<QMargins> frame;

protected:
    std::optional<QMargins> knownFrameMargins() const override { return frame; }
};

// What the window system sends when it has framed and mapped the window.
static void exposeAgain(QWidget *window)
{
    QExposeEvent expose(QRegion(QRect(QPoint(0, 0), window->size())));
    QApplication::sendEvent(window->windowHandle(), &expose);
}

class TestMemoDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void caption_data();
    void caption();
    void boxesFilledFromTheDay();
    void controlsAtTheirPlaces();
    void tabOrderAndFocus();
    void okStoresBothLines_data();
    void okStoresBothLines();
    void enterIsOk();
    void nothingStored_data();
    void nothingStored();
    void opensBelowTheCell();
    void keptInsideTheScreen();
    void placedAgainOnceFramed_data();
    void placedAgainOnceFramed();

private:
    QLineEdit *box(MemoDialog &dialog, int index)
    {
        return dialog.findChild<QLineEdit *>(QStringLiteral("Text1(%1)").arg(index));
    }
    QPushButton *button(MemoDialog &dialog, int index)
    {
        return dialog.findChild<QPushButton *>(QStringLiteral("Command1(%1)").arg(index));
    }

    ApplyEdit apply()
    {
        return [this](const CalendarEdit &edit) { return m_history->apply(edit); };
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    CalendarModel m_model;
    // The month view's state: the October 1999 grid, and the day the window edits.
    QDate m_gridStart;
    QDate m_day;
    std::unique_ptr<CalendarHistory> m_history;
};

void TestMemoDialog::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
}

void TestMemoDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings->save(Keys::Memo1Flag, QStringLiteral("True"));
    m_settings->save(Keys::Memo2Flag, QStringLiteral("True"));

    m_model = CalendarModel();
    m_model.setWeekStart(0);
    m_model.fixPeriod(QDate(1999, 4, 1));
    // The October 1999 tab: its grid starts on Sunday 26 September.
    m_gridStart = weekStartOnOrBefore(QDate(1999, 10, 1), 0);
    m_day = m_gridStart.addDays(9);
    m_history = std::make_unique<CalendarHistory>(m_model);
}

void TestMemoDialog::caption_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("caption");
    QTest::newRow("two-digit month, one-digit day") << 9 << QStringLiteral("メモの入力（1999年10月5日）");
    QTest::newRow("leading day of September") << 0 << QStringLiteral("メモの入力（1999年9月26日）");
    QTest::newRow("trailing day of November") << 41 << QStringLiteral("メモの入力（1999年11月6日）");
}

void TestMemoDialog::caption()
{
    QFETCH(int, cell);
    QFETCH(QString, caption);
    m_day = m_gridStart.addDays(cell);
    MemoDialog dialog(m_model, m_day, nullptr, apply(), nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("PIKOMEMO"));
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(memoDialogCaption(QDate(2001, 1, 1)), QStringLiteral("メモの入力（2001年1月1日）"));
}

void TestMemoDialog::boxesFilledFromTheDay()
{
    m_model.cellAt(QDate(1999, 10, 5))->memo1 = QStringLiteral("体育の日");
    m_model.cellAt(QDate(1999, 10, 5))->memo2 = QStringLiteral("運動会");
    m_model.cellAt(QDate(1999, 10, 4))->memo1 = QStringLiteral("前の日");
    MemoDialog dialog(m_model, m_day, nullptr, apply(), nullptr);
    QCOMPARE(box(dialog, 0)->text(), QStringLiteral("体育の日"));
    QCOMPARE(box(dialog, 1)->text(), QStringLiteral("運動会"));
}

void TestMemoDialog::controlsAtTheirPlaces()
{
    MemoDialog dialog(m_model, m_day, nullptr, apply(), nullptr);
    QCOMPARE(dialog.size(), Twips::toPixels(QSize(4605, 915), &dialog));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    const struct
    {
        const char *name;
        QRect twips;
        const char *caption;
    } controls[] = {
        { "Label1(0)", { 120, 120, 915, 195 }, "メモ１行目" },
        { "Text1(0)", { 1080, 60, 2115, 270 }, "" },
        { "Label1(1)", { 120, 540, 915, 195 }, "メモ２行目" },
        { "Text1(1)", { 1080, 480, 2115, 270 }, "" },
        { "Command1(0)", { 3480, 60, 975, 315 }, "OK" },
        { "Command1(1)", { 3480, 480, 975, 315 }, "ｷｬﾝｾﾙ" },
    };
    for (const auto &c : controls) {
        auto *w = dialog.findChild<QWidget *>(QString::fromLatin1(c.name));
        QVERIFY2(w, c.name);
        QCOMPARE(w->geometry(), Twips::toPixels(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height(), &dialog));
        if (auto *label = qobject_cast<QLabel *>(w))
            QCOMPARE(label->text(), QString::fromUtf8(c.caption));
        if (auto *push = qobject_cast<QPushButton *>(w))
            QCOMPARE(push->text(), QString::fromUtf8(c.caption));
    }
    QVERIFY(button(dialog, 0)->isDefault());
}

void TestMemoDialog::tabOrderAndFocus()
{
    CellStandIn main;
    MemoDialog dialog(m_model, m_day, main.panel, apply(), &main.window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), box(dialog, 0));
    const QList<QWidget *> order = { box(dialog, 1), button(dialog, 0), button(dialog, 1), box(dialog, 0) };
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    dialog.reject();
}

void TestMemoDialog::okStoresBothLines_data()
{
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("two lines") << "新"
                               << "行";
    QTest::newRow("both emptied") << ""
                                  << "";
    QTest::newRow("beyond CP932") << "😀 Ω"
                                  << "ẞ";
}

void TestMemoDialog::okStoresBothLines()
{
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    DayCell *cell = m_model.cellAt(QDate(1999, 10, 5));
    cell->flag = -1;
    cell->memo1 = QStringLiteral("古い一");
    cell->memo2 = QStringLiteral("古い二");

    CellStandIn main;
    MemoDialog dialog(m_model, m_day, main.panel, apply(), &main.window);
    dialog.show();
    // Empty both boxes as a user would.
    for (int i = 0; i < 2; ++i) {
        box(dialog, i)->setFocus();
        QTest::keyClick(box(dialog, i), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box(dialog, i), Qt::Key_Delete);
    }
    type(box(dialog, 0), line1);
    type(box(dialog, 1), line2);
    QTest::mouseClick(button(dialog, 0), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(cell->memo1, line1);
    QCOMPARE(cell->memo2, line2);
    QCOMPARE(cell->flag, qint16(-1));
    QCOMPARE(m_history->undoCount(), 1);
    QVERIFY(m_model.cellAt(QDate(1999, 10, 4))->isBlank());
    QVERIFY(m_model.cellAt(QDate(1999, 10, 6))->isBlank());
}

void TestMemoDialog::enterIsOk()
{
    CellStandIn main;
    MemoDialog dialog(m_model, m_day, main.panel, apply(), &main.window);
    dialog.show();
    type(box(dialog, 1), QStringLiteral("入力"));
    QTest::keyClick(box(dialog, 1), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_model.cellAt(QDate(1999, 10, 5))->memo2, QStringLiteral("入力"));
}

void TestMemoDialog::nothingStored_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("ｷｬﾝｾﾙ") << "cancel";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
}

void TestMemoDialog::nothingStored()
{
    QFETCH(QString, how);
    DayCell *cell = m_model.cellAt(QDate(1999, 10, 5));
    cell->memo1 = QStringLiteral("一");
    cell->memo2 = QStringLiteral("二");

    CellStandIn main;
    MemoDialog dialog(m_model, m_day, main.panel, apply(), &main.window);
    dialog.show();
    type(box(dialog, 0), QStringLiteral("変更"));
    type(box(dialog, 1), QStringLiteral("変更"));
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(box(dialog, 0), Qt::Key_Escape);
    else
        QVERIFY(dialog.close());

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(cell->memo1, QStringLiteral("一"));
    QCOMPARE(cell->memo2, QStringLiteral("二"));
    QCOMPARE(main.m1->text(), QStringLiteral("old 1"));
    QCOMPARE(main.m2->text(), QStringLiteral("old 2"));
    QCOMPARE(m_history->undoCount(), 0);
}

void TestMemoDialog::opensBelowTheCell()
{
    CellStandIn main;
    QVERIFY(QTest::qWaitForWindowExposed(&main.window));
    MemoDialog dialog(m_model, m_day, main.panel, apply(), &main.window);
    const QPoint cell = main.panel->mapToGlobal(QPoint(0, 0));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(dialog.frameGeometry().topLeft(), QPoint(cell.x(), cell.y() + main.panel->height()));
}

void TestMemoDialog::keptInsideTheScreen()
{
    CellStandIn main;
    const QRect available = main.window.screen()->availableGeometry();
    main.window.move(available.right() - 200, available.bottom() - 100);
    QVERIFY(QTest::qWaitForWindowExposed(&main.window));
    MemoDialog dialog(m_model, m_day, main.panel, apply(), &main.window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The outer frame meets the right and bottom limits.
    QTRY_COMPARE(dialog.frameGeometry().right(), available.right());
    QTRY_COMPARE(dialog.frameGeometry().bottom(), available.bottom());
    const QRect frame = dialog.frameGeometry();
    const QPoint cell = main.panel->mapToGlobal(QPoint(0, 0));
    QVERIFY(frame.left() < cell.x());
    QVERIFY(frame.top() < cell.y() + main.panel->height());
}

void TestMemoDialog::placedAgainOnceFramed_data()
{
    QTest::addColumn<bool>("nearTheEdges");
    QTest::newRow("fits below its cell") << false;
    QTest::newRow("meets the right and bottom edges") << true;
}

void TestMemoDialog::placedAgainOnceFramed()
{
    QFETCH(bool, nearTheEdges);
    CellStandIn main;
    const QRect available = main.window.screen()->availableGeometry();
    if (nearTheEdges)
        main.window.move(available.right() - 200, available.bottom() - 100);
    QVERIFY(QTest::qWaitForWindowExposed(&main.window));
    const QPoint cell = main.panel->mapToGlobal(QPoint(0, 0));
    const QPoint cellBottomLeft(cell.x(), cell.y() + main.panel->height());

    LateFramedDialog dialog(m_model, m_day, main.panel, apply(), &main.window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    const QRect beforeFraming = dialog.geometry();

    // The frame, thinner than the style's guess, becomes known: the window
    // moves so that this frame, not the guess, stands at its place.
    const QMargins frame(1, 20, 1, 1);
    dialog.frame = frame;
    exposeAgain(&dialog);
    QTRY_VERIFY(dialog.geometry() != beforeFraming);
    const QRect outer = dialog.geometry().marginsAdded(frame);
    if (nearTheEdges) {
        QCOMPARE(outer.right(), available.right());
        QCOMPARE(outer.bottom(), available.bottom());
        QVERIFY(outer.left() < cell.x());
    } else {
        QCOMPARE(outer.topLeft(), cellBottomLeft);
    }

    // Later events of a frame that stays the same leave a window that the
    // user has moved where it is.
    const QRect moved = dialog.geometry().translated(-40, -30);
    dialog.setGeometry(moved);
    exposeAgain(&dialog);
    QApplication::processEvents();
    QCOMPARE(dialog.geometry(), moved);
}

QTEST_MAIN(TestMemoDialog)
#include "tst_memodialog.moc"
