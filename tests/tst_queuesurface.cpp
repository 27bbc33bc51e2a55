// SPDX-License-Identifier: MIT
// A print job for a CUPS queue when no scheduler answers: none at all, one
// that takes the connection and says nothing, one without queues. The jobs
// that reach a real scheduler are tried in tst_printqueue.
#include "printer/printtoprinter.h"
#include "printer/queuesurface.h"
#include "tests/fakescheduler.h"
#include "tests/printcommandhome.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <optional>

namespace {
const QString silence = QStringLiteral("プリンタの管理プログラムが応答しません\n");

// Runs what asks CUPS on a thread of its own, with CUPS_SERVER naming the
// scheduler: libcups reads the name once per thread, and a question that hung
// would otherwise hang the test with it. Empty when no answer came in a
// minute, far beyond the few seconds a question may take.
template<typename Question>
std::optional<std::invoke_result_t<Question>> askOnItsOwnThread(
    std::optional<FakeScheduler> &scheduler, const QString &socket, Question question)
{
    const QByteArray kept = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    auto answer = std::async(std::launch::async, std::move(question));
    const bool answered = answer.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    qputenv("CUPS_SERVER", kept);
    if (!answered) {
        // Closing its connections lets the question end.
        scheduler.reset();
        answer.wait();
        return std::nullopt;
    }
    return answer.get();
}
} // namespace

class TestQueueSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSchedulerFailsAtOnce();
    void silentSchedulerIsAskedThroughTheAsker();
    void commandsSayWhyAndExitOne_data();
    void commandsSayWhyAndExitOne();

private:
    QTemporaryDir m_dir;
    QString m_socket;
};

void TestQueueSurface::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_socket = m_dir.filePath(QStringLiteral("no-cups.sock"));
    qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
    const QString temp = m_dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    // A silent scheduler costs a second per question here, not five.
    qputenv("PIKO_CUPS_TIMEOUT", "1");
}

void TestQueueSurface::noSchedulerFailsAtOnce()
{
    QueueSurface surface(QStringLiteral("Office"), QPageSize(QPageSize::A4));
    QVERIFY(surface.failed());
    QVERIFY(surface.isPrinter());
    QCOMPARE(surface.port(), QStringLiteral("Office"));
    QVERIFY2(
        surface.errorString().startsWith(QStringLiteral("プリンタ「Office」の状態を CUPS に問い合わせられません。\n")),
        qPrintable(surface.errorString()));
    QVERIFY2(surface.errorString().contains(m_socket), qPrintable(surface.errorString()));
    QVERIFY(!surface.endDoc());
    QCOMPARE(surface.jobId(), 0);
    QCOMPARE(QDir::temp().entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The window's asker runs the question aside; here it runs on a thread of
// its own, as the window's does, while a scheduler says nothing.
void TestQueueSurface::silentSchedulerIsAskedThroughTheAsker()
{
    std::optional<FakeScheduler> scheduler(std::in_place, FakeScheduler::Kind::Mute);
    QVERIFY(scheduler->isListening());
    int asked = 0;
    const auto failure = askOnItsOwnThread(scheduler, scheduler->socketPath(), [&asked] {
        const CupsAsker asker = [&asked](const std::function<void()> &question) {
            ++asked;
            std::async(std::launch::async, question).get();
        };
        QueueSurface surface(QStringLiteral("Office"), QPageSize(QPageSize::A4), QPageLayout::Portrait, asker);
        return std::pair { surface.failed(), surface.errorString() };
    });
    QVERIFY2(failure, "no answer");
    QVERIFY(failure->first);
    QVERIFY2(failure->second.startsWith(silence), qPrintable(failure->second));
    QVERIFY2(failure->second.contains(scheduler->socketPath()), qPrintable(failure->second));
    QCOMPARE(asked, 1);
    QVERIFY(scheduler->connections() >= 1);
    QCOMPARE(QDir::temp().entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestQueueSurface::commandsSayWhyAndExitOne_data()
{
    QTest::addColumn<QString>("scheduler");
    QTest::addColumn<bool>("list");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("print") << "none" << false << QStringList { "Office" } << 1
                           << "プリンタ「Office」の状態を CUPS に問い合わせられません。";
    // Bad arguments are found before CUPS is asked.
    QTest::newRow("print, bad range") << "none" << false << QStringList { "Office", "--pages", "2-1" } << 2
                                      << "ページ指定の誤りです。";
    QTest::newRow("print, --dpi") << "none" << false << QStringList { "Office", "--dpi", "100" } << 2
                                  << "使い方: piko --print-to-printer NAME";
    QTest::newRow("print, silent scheduler") << "silent" << false << QStringList { "Office" } << 1 << silence;
    QTest::newRow("print, scheduler without queues")
        << "without queues" << false << QStringList { "Office" } << 1 << "プリンタ「Office」がありません。";
    QTest::newRow("list") << "none" << true << QStringList {} << 1 << "CUPS にプリンタの一覧を問い合わせられません。";
    QTest::newRow("list, an argument") << "none" << true << QStringList { "Office" } << 2
                                       << "使い方: piko --list-printers";
    QTest::newRow("list, silent scheduler") << "silent" << true << QStringList {} << 1 << "piko: " + silence;
    // No queue is no failure: the list is empty, and says so.
    QTest::newRow("list, scheduler without queues")
        << "without queues" << true << QStringList {} << 0 << "piko: プリンタはありません。";
}

void TestQueueSurface::commandsSayWhyAndExitOne()
{
    QFETCH(QString, scheduler);
    QFETCH(bool, list);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    PrintCommandHome home;
    QVERIFY(home.create());
    std::optional<FakeScheduler> fake;
    // A scheduler that answers is given time to, on a machine however busy.
    qputenv("PIKO_CUPS_TIMEOUT", scheduler == QStringLiteral("silent") ? "1" : "30");
    if (scheduler != QStringLiteral("none")) {
        fake.emplace(
            scheduler == QStringLiteral("silent") ? FakeScheduler::Kind::Mute : FakeScheduler::Kind::WithoutQueues);
        QVERIFY(fake->isListening());
    }
    const auto result = askOnItsOwnThread(fake, fake ? fake->socketPath() : m_socket, [&] {
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        const int code = list ? runListPrinters(arguments, out, err)
                              : runPrintToPrinter(arguments, *home.settings, home.programFolder, out, err);
        out.flush();
        err.flush();
        return std::tuple { code, outText, errText };
    });
    QVERIFY2(result, "no answer");
    const auto &[code, outText, errText] = *result;
    QCOMPARE(code, exitCode);
    QVERIFY2(errText.contains(said), qPrintable(errText));
    QVERIFY(outText.isEmpty());
    if (fake && scheduler == QStringLiteral("without queues") && exitCode != 2)
        QVERIFY(fake->answers() >= 1);
}

QTEST_MAIN(TestQueueSurface)

#include "tst_queuesurface.moc"
