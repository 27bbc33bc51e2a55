// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "core/daydatafile.h"
#include "core/settingsstore.h"
#include "core/singleinstance.h"
#include "tests/boxmessenger.h"
#include "tests/busyclock.h"
#include "tests/fakescheduler.h"
#include "tests/notafile.h"
#include "ui/mainwindow/aboutdialog.h"
#include "ui/mainwindow/helpwindow.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/monthview/monthview.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstRunOpensAt100Twips();
    void menuItems_data();
    void menuItems();
    void menuStructure();
    void closingWritesEmptyCalendar();
    void dayRecordsSurviveARestart();
    void positionIsStoredUnlessMinimised();
    void failedSaveAsksBeforeClosing();
    void dataFolderThatCannotBeWrittenIsToldAtStart_data();
    void dataFolderThatCannotBeWrittenIsToldAtStart();
    void dataFileThatARewriteWouldHarmIsToldAtStart_data();
    void dataFileThatARewriteWouldHarmIsToldAtStart();
    void closeDuringTheFillWaitsForIt();
    void helpOpensAndClosesWithTheWindow();
    void aboutShowsNameAndVersion();
    void printCommandOpensThePrintDialog_data();
    void printCommandOpensThePrintDialog();
    void singleInstanceLock();

private:
    std::unique_ptr<MainWindow> start();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // The calendar of the window last started.
    const CalendarModel *m_model = nullptr;
    BoxMessenger m_messenger;
};

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_model = nullptr;
    m_messenger = BoxMessenger();
    QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/PIKO.hlp"),
        m_dir->filePath(QStringLiteral("PIKO.hlp")));
}

void TestMainWindow::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestMainWindow::start()
{
    auto window = std::make_unique<MainWindow>(*m_settings, m_messenger, m_dir->path());
    m_model = &window->document().model();
    window->startUp();
    window->show();
    // The window is placed by its real frame once it is shown and exposed.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the main window was not exposed");
    QCoreApplication::processEvents();
    return window;
}

void TestMainWindow::firstRunOpensAt100Twips()
{
    QVERIFY(m_settings->isFirstRun());
    auto window = start();
    QCOMPARE(window->windowTitle(), QStringLiteral("ぴこれだ"));
    QCOMPARE(window->pos(), QPoint(7, 7)); // 100 twips at 15 twips per pixel
    QCOMPARE(m_settings->text(Keys::PosLeft), QStringLiteral("100"));
    QCOMPARE(m_settings->text(Keys::PosTop), QStringLiteral("100"));
    QCOMPARE(m_settings->text(Keys::Memo1Flag), QStringLiteral("1"));
    QCOMPARE(m_settings->text(Keys::DayColor), QStringLiteral("-2147483640"));
    QVERIFY(!m_settings->isFirstRun());
    QCOMPARE(window->document().dataFolder(), m_dir->path());
    QCOMPARE(m_messenger.busyDepth, 0);
    QVERIFY(m_messenger.errors.isEmpty());
    // The calendar shows its first month with nothing marked.
    QCOMPARE(window->monthView()->selectedTab(), 1);
    for (int i = 0; i < CalendarModel::DayCount; ++i)
        QVERIFY(m_model->cell(i).isBlank());
    QCOMPARE(window->centralWidget()->size(), QSize(527, 372));
}

void TestMainWindow::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("m_FILE") << "m_FILE"
                            << "ﾌｧｲﾙ(&F)";
    QTest::newRow("m_FILE_PAGE") << "m_FILE_PAGE"
                                 << "ﾍﾟｰｼﾞ設定(&T)";
    QTest::newRow("m_FILE_PRINT") << "m_FILE_PRINT"
                                  << "印刷(&P)";
    QTest::newRow("m_FILE_X") << "m_FILE_X"
                              << "終了(&X)";
    QTest::newRow("m_EDIT") << "m_EDIT"
                            << "編集(&E)";
    QTest::newRow("m_EDIT_UNDO") << "m_EDIT_UNDO"
                                 << "元に戻す(&U)";
    QTest::newRow("m_EDIT_REDO") << "m_EDIT_REDO"
                                 << "やり直し(&R)";
    QTest::newRow("m_EDIT_DEFAULT") << "m_EDIT_DEFAULT"
                                    << "一般的な休日をセットする(&D)";
    QTest::newRow("m_EDIT_AUTO") << "m_EDIT_AUTO"
                                 << "休日の一括入力(&A)";
    QTest::newRow("m_EDIT_RightClick") << "m_EDIT_RightClick"
                                       << "m_EDIT_RightClick";
    QTest::newRow("m_EDIT_FF") << "m_EDIT_FF"
                               << "休日にする(&F)";
    QTest::newRow("m_EDIT_m") << "m_EDIT_m"
                              << "メモの入力(&M)";
    QTest::newRow("m_MENU_OPT") << "m_MENU_OPT"
                                << "設定(&S)";
    QTest::newRow("m_dum1") << "m_dum1"
                            << "";
    QTest::newRow("m_HELP") << "m_HELP"
                            << "ﾍﾙﾌﾟ(&H)";
    QTest::newRow("m_HELP_CONTENTS") << "m_HELP_CONTENTS"
                                     << "目次･ﾄｯﾋﾟｸの検索(&C)";
    QTest::newRow("m_HELP_VER") << "m_HELP_VER"
                                << "ﾊﾞｰｼﾞｮﾝ情報(&V)";
}

void TestMainWindow::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    auto window = start();
    const QList<QAction *> actions = window->findChildren<QAction *>(name);
    QVERIFY2(!actions.isEmpty(), qPrintable(name));
    for (QAction *action : actions)
        QCOMPARE(action->text(), caption);
}

void TestMainWindow::menuStructure()
{
    auto window = start();
    QStringList topLevel;
    for (QAction *action : window->menuBar()->actions())
        topLevel << action->objectName();
    QCOMPARE(topLevel, QStringList({ "m_FILE", "m_EDIT", "m_MENU_OPT", "m_dum1", "m_HELP" }));
    QVERIFY(window->findChild<QAction *>(QStringLiteral("m_dum1"))->isVisible());
    auto *edit = window->findChild<QMenu *>(QStringLiteral("m_EDIT"));
    QStringList editItems;
    for (QAction *action : edit->actions())
        editItems << action->objectName() + (action->isVisible() ? QString() : QStringLiteral(" hidden"));
    QCOMPARE(editItems,
        QStringList({ "m_EDIT_UNDO", "m_EDIT_REDO", "m_EDIT_dum", "m_EDIT_DEFAULT", "m_EDIT_AUTO",
            "m_EDIT_RightClick hidden" }));
    QVERIFY(edit->actions().at(2)->isSeparator());
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("m_HELP_CONTENTS"))->shortcut(), QKeySequence(Qt::Key_F1));
    // The empty item does nothing when chosen.
    window->findChild<QAction *>(QStringLiteral("m_dum1"))->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(m_messenger.errors.isEmpty());
}

void TestMainWindow::closingWritesEmptyCalendar()
{
    m_settings->save(Keys::Start, QStringLiteral("2000年4月"));
    auto window = start();
    QVERIFY(window->close());
    QVERIFY(window->hasClosed());
    QVERIFY(window->holidayEngine() == nullptr);
    const QByteArray file = readFile(m_dir->filePath(QStringLiteral("PIKO.CSV")));
    QCOMPARE(file.count("\r\n"), 12);
    QVERIFY(file.startsWith("0,#2000-04-01#,\"\",\"\",0\r\n"));
    QVERIFY(file.endsWith("0,#2001-03-01#,\"\",\"\",0\r\n"));
    QVERIFY(m_messenger.errorQuestions.isEmpty());
}

void TestMainWindow::dayRecordsSurviveARestart()
{
    m_settings->save(Keys::Start, QStringLiteral("2000年4月"));
    const QString path = m_dir->filePath(QStringLiteral("PIKO.CSV"));
    CalendarModel source;
    source.fixPeriod(QDate(2000, 4, 1));
    source.cellAt(QDate(2000, 4, 29))->flag = -1;
    source.cellAt(QDate(2000, 4, 29))->memo1 = QStringLiteral("昭和の日");
    source.cellAt(QDate(2000, 5, 2))->memo2 = QStringLiteral("会議, \"重要\"\n午後");
    QByteArray contents = writeDayData(source);
    contents += "1,#2000-03-27#,\"leading\",\"\",-1\r\n";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    auto window = start();
    QVERIFY(m_model->cellAt(QDate(2000, 3, 27))->isHoliday());
    QVERIFY(window->close());
    QCOMPARE(readFile(path), writeDayData(source));
}

void TestMainWindow::positionIsStoredUnlessMinimised()
{
    auto window = start();
    window->move(100, 200);
    QVERIFY(window->close());
    QCOMPARE(m_settings->text(Keys::PosLeft), QStringLiteral("1500"));
    QCOMPARE(m_settings->text(Keys::PosTop), QStringLiteral("3000"));

    m_model = nullptr;
    window = start();
    QCOMPARE(window->pos(), QPoint(100, 200));
    window->showMinimized();
    window->move(300, 300);
    QVERIFY(window->isMinimized());
    QVERIFY(window->close());
    QCOMPARE(m_settings->text(Keys::PosLeft), QStringLiteral("1500"));
}

void TestMainWindow::failedSaveAsksBeforeClosing()
{
    m_settings->save(Keys::Path, m_dir->filePath(QStringLiteral("no/such/folder")));
    auto window = start();
    m_messenger.answers = { false };
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QVERIFY(!window->hasClosed());
    QCOMPARE(m_messenger.errorQuestions.size(), 1);
    QVERIFY(m_messenger.errorQuestions[0].contains(QStringLiteral("PIKO.CSV")));
    QVERIFY(window->holidayEngine() != nullptr);

    m_messenger.answers = { true };
    QVERIFY(window->close());
    QVERIFY(window->hasClosed());
    QCOMPARE(m_messenger.errorQuestions.size(), 2);
}

void TestMainWindow::dataFolderThatCannotBeWrittenIsToldAtStart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("told");
    QTest::newRow("/dev/null") << "/dev/null" << true;
    QTest::newRow("a file") << "file.txt" << true;
    QTest::newRow("a folder that is not there") << "nowhere/calendar" << true;
    QTest::newRow("PIKO.CSV is a folder") << "folder" << true;
    QTest::newRow("a folder that can be written") << "calendar" << false;
}

void TestMainWindow::dataFolderThatCannotBeWrittenIsToldAtStart()
{
    QFETCH(QString, path);
    QFETCH(bool, told);
    const QDir home(m_dir->path());
    QFile file(home.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(home.mkpath(QStringLiteral("folder/PIKO.CSV")));
    QVERIFY(home.mkpath(QStringLiteral("calendar")));
    const QString folder = QDir::isAbsolutePath(path) ? path : home.filePath(path);
    m_settings->save(Keys::Path, folder);
    const auto window = start();
    // Once, with the folder, and the window still opens.
    QCOMPARE(m_messenger.errors.size(), told ? 1 : 0);
    if (told)
        QVERIFY2(m_messenger.errors.constFirst().contains(QDir::toNativeSeparators(folder)),
            qPrintable(m_messenger.errors.constFirst()));
    QVERIFY(window->isVisible());
    m_messenger.errors.clear();
}

void TestMainWindow::dataFileThatARewriteWouldHarmIsToldAtStart_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("told");
    QTest::newRow("a FIFO as PIKO.CSV") << true << "カレンダーのデータを読み込めません。";
    QTest::newRow("a record that cannot be read") << false << "1 件の記録は、読み込めませんでした。";
}

void TestMainWindow::dataFileThatARewriteWouldHarmIsToldAtStart()
{
    QFETCH(bool, fifo);
    QFETCH(QString, told);
    const QString csv = m_dir->filePath(QStringLiteral("PIKO.CSV"));
    const QByteArray damaged = "1,#2030-01-05#,\"a\",\"b\",abc\r\n";
    if (fifo) {
        QVERIFY(putNotAFile(csv, NotAFile::Fifo));
    } else {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(damaged), damaged.size());
    }
    // The window opens without waiting for a writer of the FIFO.
    auto window = start();
    QVERIFY(window->isVisible());
    const QStringList &boxes = fifo ? m_messenger.errors : m_messenger.informations;
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(told), qPrintable(boxes[0]));
    QVERIFY(boxes[0].contains(QDir::toNativeSeparators(csv)));
    QCOMPARE(fifo ? m_messenger.informations.size() : m_messenger.errors.size(), 0);
    QVERIFY(window->close());
    const QStringList aside = QDir(m_dir->path()).entryList({ QStringLiteral("PIKO-set-aside-*.CSV") });
    if (fifo) {
        QVERIFY(notAFileIsUntouched(csv, NotAFile::Fifo));
        QVERIFY(aside.isEmpty());
    } else {
        QCOMPARE(aside.size(), 1);
        QVERIFY(boxes[0].contains(aside[0]));
        QFile kept(m_dir->filePath(aside[0]));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
    }
}

void TestMainWindow::closeDuringTheFillWaitsForIt()
{
    m_settings->save(Keys::Start, QStringLiteral("2026年1月"));
    QVERIFY(QFile::copy(qEnvironmentVariable("PIKO_SOURCE_DIR") + QStringLiteral("/data/Holiday.ini"),
        m_dir->filePath(QStringLiteral("Holiday.ini"))));
    auto window = start();
    bool closedMidway = true;
    m_messenger.onPump = [&](int pump) {
        if (pump == 100)
            closedMidway = window->close();
    };
    window->fillGeneralHolidays();
    QVERIFY(!closedMidway);
    QVERIFY(!window->hasClosed());
    QTRY_VERIFY(window->hasClosed());
    // The whole fill reached the file, the last day's holiday included.
    const QByteArray file = readFile(m_dir->filePath(QStringLiteral("PIKO.CSV")));
    QVERIFY(file.contains("1,#2026-12-27#,\"\",\"\",-1\r\n"));
    QVERIFY(
        file.contains("1,#2026-11-23#,\"" + DayDataText::encode(QStringLiteral("勤労感謝の日")) + "\",\"\",-1\r\n"));
}

void TestMainWindow::helpOpensAndClosesWithTheWindow()
{
    auto window = start();
    window->findChild<QAction *>(QStringLiteral("m_HELP_CONTENTS"))->trigger();
    QVERIFY(m_messenger.errors.isEmpty());
    QVERIFY(window->helpWindow());
    QVERIFY(window->helpWindow()->isVisible());
    QVERIFY(window->close());
    QVERIFY(!window->helpWindow()->isVisible());

    // Without the help file the user is told so.
    QFile::remove(m_dir->filePath(QStringLiteral("PIKO.hlp")));
    m_model = nullptr;
    window = start();
    window->openHelpContents();
    QCOMPARE(m_messenger.errors.size(), 1);
}

void TestMainWindow::aboutShowsNameAndVersion()
{
    QCOMPARE(AboutDialog::versionText(),
        QStringLiteral("カレンダー作成ツール「ぴこれだ」 Version %1.%2.%3")
            .arg(PIKO_VERSION_MAJOR)
            .arg(PIKO_VERSION_MINOR)
            .arg(PIKO_VERSION_PATCH));
    AboutDialog about;
    QCOMPARE(about.objectName(), QStringLiteral("PIKOVer"));
    QTimer::singleShot(0, &about, [&about] { about.findChild<QPushButton *>()->click(); });
    QCOMPARE(about.exec(), int(QDialog::Accepted));
}

void TestMainWindow::printCommandOpensThePrintDialog_data()
{
    QTest::addColumn<bool>("silentScheduler");
    QTest::addColumn<QString>("said");
    QTest::newRow("no scheduler") << false << QString();
    // It takes the connection and says nothing: asked aside, under the busy
    // pointer, while the window goes on; the dialog opens on the PDF file.
    QTest::newRow("silent scheduler") << true << QStringLiteral("プリンタの管理プログラムが応答しません\n");
}

void TestMainWindow::printCommandOpensThePrintDialog()
{
    QFETCH(bool, silentScheduler);
    QFETCH(QString, said);
    std::optional<FakeScheduler> scheduler;
    std::optional<CupsServerNamed> named;
    if (silentScheduler) {
        scheduler.emplace(FakeScheduler::Kind::Mute);
        QVERIFY(scheduler->isListening());
        named.emplace(scheduler->socketPath(), "1");
    }
    m_settings->saveMonth(Keys::Start, QDate(2026, 11, 1));
    auto window = start();
    const BusyClock clock(m_messenger);
    QString title;
    QString months;
    // The dialog opens only once the scheduler's question is answered.
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, window.get(), [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("PIKOPrtDLG"))
            return;
        watch.stop();
        title = dialog->windowTitle();
        months = dialog->findChild<QLabel *>(QStringLiteral("Label2"))->text();
        dialog->findChild<QPushButton *>(QStringLiteral("Command1(1)"))->click();
    });
    watch.start();
    window->findChild<QAction *>(QStringLiteral("m_FILE_PRINT"))->trigger();
    named.reset();
    QCOMPARE(title, QStringLiteral("ぴこれだの印刷"));
    QCOMPARE(months, QStringLiteral("2026/11 から 2027/10 まで印刷"));
    QVERIFY(!QApplication::activeModalWidget());
    if (said.isEmpty()) {
        QVERIFY(m_messenger.errors.isEmpty());
    } else {
        QCOMPARE(m_messenger.errors.size(), 1);
        QVERIFY2(m_messenger.errors.first().startsWith(said), qPrintable(m_messenger.errors.first()));
        QVERIFY(clock.busyTicks() > 0);
        QVERIFY(window->printerSetup().printsToFile());
    }
    QCOMPARE(m_messenger.busyDepth, 0);
}

void TestMainWindow::singleInstanceLock()
{
    const QString lockPath = m_dir->filePath(QStringLiteral("piko.lock"));
    {
        SingleInstance first(lockPath);
        QCOMPARE(first.acquire(), SingleInstance::Result::Acquired);
        SingleInstance second(lockPath);
        QCOMPARE(second.acquire(), SingleInstance::Result::HeldByAnother);
    }
    // A lock left by a process that no longer runs does not block.
    QFile stale(lockPath);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("999999\npiko\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstance next(lockPath);
    QCOMPARE(next.acquire(), SingleInstance::Result::Acquired);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
