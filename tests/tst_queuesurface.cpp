// SPDX-License-Identifier: MIT
// A print job for a CUPS queue when no scheduler answers; the jobs that reach
// a scheduler are tried in tst_printqueue.
#include "printer/printtoprinter.h"
#include "printer/queuesurface.h"
#include "tests/printcommandhome.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

class TestQueueSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSchedulerFailsAtOnce();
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

void TestQueueSurface::commandsSayWhyAndExitOne_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("print") << false << QStringList { "Office" } << 1
                           << "プリンタ「Office」の状態を CUPS に問い合わせられません。";
    // Bad arguments are found before CUPS is asked.
    QTest::newRow("print, bad range") << false << QStringList { "Office", "--pages", "2-1" } << 2
                                      << "ページ指定の誤りです。";
    QTest::newRow("print, --dpi") << false << QStringList { "Office", "--dpi", "100" } << 2
                                  << "使い方: piko --print-to-printer NAME";
    QTest::newRow("list") << true << QStringList {} << 1 << "CUPS にプリンタの一覧を問い合わせられません。";
    QTest::newRow("list, an argument") << true << QStringList { "Office" } << 2 << "使い方: piko --list-printers";
}

void TestQueueSurface::commandsSayWhyAndExitOne()
{
    QFETCH(bool, list);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    PrintCommandHome home;
    QVERIFY(home.create());
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    const int code = list ? runListPrinters(arguments, out, err)
                          : runPrintToPrinter(arguments, *home.settings, home.programFolder, out, err);
    out.flush();
    err.flush();
    QCOMPARE(code, exitCode);
    QVERIFY2(errText.contains(said), qPrintable(errText));
    QVERIFY(outText.isEmpty());
}

QTEST_MAIN(TestQueueSurface)

#include "tst_queuesurface.moc"
